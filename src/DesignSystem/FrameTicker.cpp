#include "DesignSystem/FrameTicker.h"

#include <chrono>

namespace Zadizo {

namespace {
constexpr auto frameInterval = std::chrono::milliseconds(16);
}

FrameTicker::FrameTicker(Clock& clock, std::function<void()> frame)
    : m_clock(clock), m_frame(std::move(frame))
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
    m_timer = m_clock.startTimer(frameInterval, [this] {
        // The next frame is booked first, so a frame that stops the ticker ends it for good.
        schedule();
        m_frame();
    });
}

} // namespace Zadizo
