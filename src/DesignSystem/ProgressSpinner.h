#pragma once

#include "Core/Clock.h"
#include "DesignSystem/FrameTicker.h"

#include <QWidget>

namespace Zadizo {

// A small spinner for work of unknown length: twelve spokes, the brightest stepping on one place every
// 1/12 s. The step is read from the clock, so every spinner agrees; it redraws only while shown.
class ProgressSpinner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spokes = 12;
    static constexpr Clock::Duration step = std::chrono::microseconds(1000000 / spokes);

    // frame: the square the spinner is centred in.
    explicit ProgressSpinner(double frame, Clock& clock = Clock::system(), QWidget* parent = nullptr);

    // The brightest spoke now, 0 at the top, counting clockwise.
    int leadingSpoke() const;
    bool running() const { return m_frames.running(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_frame;
    Clock& m_clock;
    FrameTicker m_frames;
};

} // namespace Zadizo
