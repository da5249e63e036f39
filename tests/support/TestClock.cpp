/*
 * Keeps a clock that moves only on request, with wall time derived from the same elapsed time.
 * Timers wait in a queue by absolute deadline; advance() steps from deadline to deadline, while
 * suspend() jumps first and fires afterwards. Both settle queued work before moving, so timers it
 * starts count from the old time.
 */
#include "TestClock.h"

#include "Core/MainQueue.h"

#include <QCoreApplication>

namespace Zadizo::Test {

TestClock::TestClock()
    : m_start(Instant(std::chrono::hours(1))), m_now(m_start),
      m_wallAtStart(QDateTime(QDate(2026, 12, 19), QTime(19, 0), Qt::UTC))
{
}

QDateTime TestClock::wallNow() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start).count();
    return m_wallAtStart.addMSecs(ms);
}

void TestClock::setWallNow(const QDateTime& utc)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start).count();
    // Subtracts the time already elapsed, which wallNow() adds back: 10 s in, setting 12:00:00
    // stores 11:59:50.
    m_wallAtStart = utc.toUTC().addMSecs(-ms);
}

Clock::TimerId TestClock::startTimer(Duration delay, std::function<void()> fire)
{
    return m_timers.add(m_now + std::max(delay, Duration::zero()), std::move(fire));
}

void TestClock::stopTimer(TimerId id)
{
    m_timers.remove(id);
}

void TestClock::settle()
{
    // The bound ends the loop even if work keeps requeueing itself.
    for (int round = 0; round < 1000; ++round) {
        const bool ran = MainQueue::drain();
        QCoreApplication::sendPostedEvents();
        if (!ran && MainQueue::isEmpty())
            return;
    }
}

void TestClock::advance(Duration delay)
{
    const auto target = m_now + delay;
    settle();
    while (const auto next = m_timers.nextDeadline()) {
        if (*next > target)
            break;
        // Set before firing, so callbacks see their own deadline and restart from it: a repeating
        // 4 ms timer advanced by 10 ms fires at 4 and 8.
        m_now = *next;
        fireDue();
    }
    m_now = target;
    settle();
}

void TestClock::suspend(Duration duration)
{
    settle();
    m_now += duration;
    fireDue();
    settle();
}

void TestClock::fireDue()
{
    // Timers started at zero delay by those that fire are due too, on the next pass.
    for (auto due = m_timers.dueAt(m_now); !due.empty(); due = m_timers.dueAt(m_now)) {
        for (const TimerId id : due) {
            if (auto fire = m_timers.take(id)) {
                (*fire)();
                settle();
            }
        }
    }
}

std::optional<Clock::Duration> TestClock::advanceToNext()
{
    settle();
    const auto next = m_timers.nextDeadline();
    if (!next)
        return std::nullopt;
    const auto step = *next - m_now;
    advance(step);
    return step;
}

} // namespace Zadizo::Test
