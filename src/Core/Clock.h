#pragma once

#include "CancelToken.h"

#include <QDateTime>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>

namespace Zadizo {

// Monotonic time that keeps counting while the machine sleeps.
struct BootClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<BootClock>;
    static constexpr bool is_steady = true;
};

// The one clock models read and sleep on; tests inject a virtual one.
class Clock
{
public:
    using Duration = std::chrono::nanoseconds;
    using Instant = BootClock::time_point;
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    // Wall time in UTC with millisecond precision.
    virtual QDateTime wallNow() const = 0;
    // Calls fire on the main thread once after the delay; a stopped timer never fires.
    virtual TimerId startTimer(Duration delay, std::function<void()> fire) = 0;
    virtual void stopTimer(TimerId id) = 0;

    class SleepAwaiter;
    // Resumes after the delay with true, or at once on cancellation with false.
    SleepAwaiter sleep(Duration delay, CancelToken token = {});

    static Clock& system();
};

class Clock::SleepAwaiter
{
public:
    SleepAwaiter(Clock& clock, Duration delay, CancelToken token)
        : m_clock(clock), m_delay(delay), m_token(std::move(token))
    {
    }
    // Moved only before it is awaited, as the coroutine machinery hands it over.
    SleepAwaiter(SleepAwaiter&&) = default;
    ~SleepAwaiter();

    bool await_ready() const noexcept { return m_token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> waiter);
    bool await_resume() noexcept { return m_completed; }

private:
    void wake(bool completed);

    Clock& m_clock;
    Duration m_delay;
    CancelToken m_token;
    CancelRegistration m_registration;
    std::coroutine_handle<> m_waiter;
    TimerId m_timer = 0;
    bool m_woken = false;
    bool m_completed = false;
};

inline Clock::SleepAwaiter Clock::sleep(Duration delay, CancelToken token)
{
    return SleepAwaiter(*this, delay, std::move(token));
}

} // namespace Zadizo
