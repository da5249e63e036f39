/*
 * Turns a timer and a cancellation into a single resumption of a sleeping coroutine: whichever
 * reaches wake() first decides the result, and the other then finds m_woken set.
 */
#include "Clock.h"
#include "MainQueue.h"
#include "SystemClock.h"

namespace Zadizo {

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

Clock::SleepAwaiter::~SleepAwaiter()
{
    // The timer's callback captures this, so it must not outlive an awaiter destroyed while
    // asleep.
    if (m_timer != 0 && !m_woken)
        m_clock.stopTimer(m_timer);
}

void Clock::SleepAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    m_waiter = waiter;
    m_timer = m_clock.startTimer(m_delay, [this] { wake(true); });
    // Comes after the timer is started, because wake(false) stops it by its id.
    m_registration = m_token.onCancel([this] { wake(false); });
}

void Clock::SleepAwaiter::wake(bool completed)
{
    if (m_woken)
        return;
    m_woken = true;
    m_completed = completed;
    if (!completed)
        m_clock.stopTimer(m_timer);
    // Resume on a later turn, never inside whoever cancelled us.
    MainQueue::post([waiter = m_waiter] { waiter.resume(); });
}

} // namespace Zadizo
