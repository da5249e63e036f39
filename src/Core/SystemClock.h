#pragma once

#include "Core/Clock.h"
#include "Core/TimerQueue.h"

#include <QPointer>

class QSocketNotifier;

namespace Zadizo {

// The machine's clock. Timers wait on one timerfd of CLOCK_BOOTTIME, armed at the earliest deadline as an
// absolute instant of now(): the kernel counts the time the machine sleeps, so a deadline that passes
// during a suspend fires at once on resume, and one beyond it keeps its instant.
class SystemClock final : public Clock
{
public:
    SystemClock() = default;
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    Instant now() const override;
    QDateTime wallNow() const override;
    TimerId startTimer(Duration delay, std::function<void()> fire) override;
    void stopTimer(TimerId id) override;

private:
    void watch();
    void arm();
    void wake();

    int m_fd = -1;
    QPointer<QSocketNotifier> m_notifier;
    TimerQueue m_timers;
};

} // namespace Zadizo
