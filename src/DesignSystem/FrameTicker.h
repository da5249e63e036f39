#pragma once

#include "Core/Clock.h"

#include <functional>

namespace Zadizo {

// Display frames on the injected clock, about 60 a second unless told otherwise, only while started: idle
// views redraw nothing. Each frame is booked one interval after the last, so frames never come faster.
class FrameTicker
{
public:
    static constexpr Clock::Duration displayInterval = std::chrono::milliseconds(16);

    FrameTicker(Clock& clock, std::function<void()> frame, Clock::Duration interval = displayInterval);
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    void start();
    void stop();
    bool running() const { return m_timer != 0; }

private:
    void schedule();

    Clock& m_clock;
    std::function<void()> m_frame;
    Clock::Duration m_interval;
    Clock::TimerId m_timer = 0;
};

} // namespace Zadizo
