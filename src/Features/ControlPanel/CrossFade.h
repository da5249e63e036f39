#pragma once

#include "Core/Clock.h"
#include "DesignSystem/FrameTicker.h"

#include <QWidget>

#include <optional>

namespace Zadizo {

class FadeScaleEffect;

// Two faces in one place at the trailing end of a row, one shown at a time. A change fades the old face
// out and the new one in on a critically damped spring (response 0.2 s); the second face's first item
// also grows from 0.9 of its size. While both show, the place is as wide as the wider face.
class CrossFade : public QWidget
{
    Q_OBJECT

public:
    static constexpr double response = 0.2;
    // By then the spring is within 0.05 % of its rest.
    static constexpr double settleSeconds = 0.3;
    static constexpr double growFrom = 0.9;

    // grows: the item of the second face that grows in with it.
    CrossFade(QWidget* first, QWidget* second, QWidget* grows, Clock& clock, QWidget* parent = nullptr);

    // Shows the second face (true) or the first.
    void setSecond(bool second);
    bool second() const { return m_target > 0.5; }
    // How far the second face has come in, 0 to 1.
    double progress() const;
    bool moving() const { return m_start.has_value(); }
    // The spring's way from one face to the other after the given time.
    static double springAt(double seconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void frame();
    void applyProgress();
    void place();

    QWidget* m_first;
    QWidget* m_second;
    FadeScaleEffect* m_firstFade;
    FadeScaleEffect* m_secondFade;
    FadeScaleEffect* m_grow;
    Clock& m_clock;
    double m_from = 0;
    double m_target = 0;
    std::optional<Clock::Instant> m_start;
    FrameTicker m_frames;
};

} // namespace Zadizo
