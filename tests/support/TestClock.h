#pragma once

#include "Core/Clock.h"
#include "Core/TimerQueue.h"

#include <optional>

namespace Zadizo::Test {

// Virtual time: nothing fires until the test advances it; due work runs in order, and the main queue is
// drained after each step, so a loop of long sleeps finishes in microseconds.
class TestClock final : public Clock
{
public:
    TestClock();

    Instant now() const override { return m_now; }
    QDateTime wallNow() const override;
    TimerId startTimer(Duration delay, std::function<void()> fire) override;
    void stopTimer(TimerId id) override;

    void setWallNow(const QDateTime& utc);
    // Moves time forward by delay, firing every timer that falls due on the way, each at its own instant.
    void advance(Duration delay);
    // The machine sleeps for the duration: time moves on, wall time too, but nothing fires or runs until it
    // wakes. Then every timer whose deadline passed meanwhile fires at once, in deadline order, as the
    // system clock's do on resume.
    void suspend(Duration duration);
    // Moves time to the next timer, fires it and settles; returns the delay it moved, or nothing with no
    // timer.
    std::optional<Duration> advanceToNext();
    // Runs queued main-thread work (task starts, resumptions) until nothing is left.
    static void settle();

    std::size_t pendingTimers() const { return m_timers.size(); }
    Duration elapsed() const { return m_now - m_start; }

private:
    // Fires what is due now, each followed by the work it queued.
    void fireDue();

    Instant m_start;
    Instant m_now;
    QDateTime m_wallAtStart;
    TimerQueue m_timers;
};

} // namespace Zadizo::Test
