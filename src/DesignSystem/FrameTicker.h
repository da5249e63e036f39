#pragma once

#include "Core/Clock.h"

#include <functional>

namespace Zadizo {

// Display frames on the injected clock, about 60 a second, only while started: idle views redraw nothing.
class FrameTicker
{
public:
    FrameTicker(Clock& clock, std::function<void()> frame);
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
    Clock::TimerId m_timer = 0;
};

} // namespace Zadizo
