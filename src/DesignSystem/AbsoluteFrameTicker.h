#pragma once

#include "Core/Clock.h"
#include "DesignSystem/FrameTicker.h"

#include <QObject>

class QWidget;

namespace Zadizo {

// The schedule of the venue's animated drawings (drifting lights, the join ring): while the view is shown
// it is redrawn at most 30 times a second, and each redraw reads time() in absolute seconds since
// 2001-01-01 00:00:00 UTC, so every drawing of the same moment agrees, in the venue as in the panel's
// preview. A still ticker redraws nothing: it keeps the time the view was shown at.
class AbsoluteFrameTicker final : public QObject
{
public:
    // One thirtieth of a second, rounded up so that no second holds more than 30 frames.
    static constexpr Clock::Duration interval = std::chrono::nanoseconds(33'333'334);

    explicit AbsoluteFrameTicker(QWidget& view, Clock& clock = Clock::system());

    void setStill(bool still);
    bool still() const { return m_still; }
    bool running() const { return m_frames.running(); }
    // The moment to draw: taken when the view is shown and on every frame.
    double time() const { return m_time; }

    static double absoluteSeconds(const QDateTime& utc);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void frame();
    void follow();

    QWidget& m_view;
    Clock& m_clock;
    FrameTicker m_frames;
    bool m_still = false;
    double m_time;
};

} // namespace Zadizo
