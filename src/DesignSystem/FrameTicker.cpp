#include "DesignSystem/FrameTicker.h"

namespace Zadizo {

FrameTicker::FrameTicker(Clock& clock, std::function<void()> frame, Clock::Duration interval)
    : m_clock(clock), m_frame(std::move(frame)), m_interval(interval)
{
}

FrameTicker::~FrameTicker()
{
    stop();
}

void FrameTicker::start()
{
    if (!running())
        schedule();
}

void FrameTicker::stop()
{
    if (m_timer)
        m_clock.stopTimer(m_timer);
    m_timer = 0;
}

void FrameTicker::schedule()
{
    m_timer = m_clock.startTimer(m_interval, [this] {
        // The next frame is booked first, so a frame that stops the ticker ends it for good.
        schedule();
        m_frame();
    });
}

} // namespace Zadizo
