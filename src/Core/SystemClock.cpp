#include "SystemClock.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace Zadizo {

namespace {

timespec toTimespec(Clock::Instant instant)
{
    // A zero time would disarm the timer; the boot clock never reads zero, so the earliest instant will do.
    const auto ns = std::max<std::int64_t>(instant.time_since_epoch().count(), 1);
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

} // namespace

SystemClock::~SystemClock()
{
    delete m_notifier.data();
    if (m_fd >= 0)
        ::close(m_fd);
}

Clock::Instant SystemClock::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return Instant(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

QDateTime SystemClock::wallNow() const
{
    return QDateTime::currentDateTimeUtc();
}

Clock::TimerId SystemClock::startTimer(Duration delay, std::function<void()> fire)
{
    const auto id = m_timers.add(now() + std::max(delay, Duration::zero()), std::move(fire));
    watch();
    arm();
    return id;
}

void SystemClock::stopTimer(TimerId id)
{
    if (m_timers.remove(id))
        arm();
}

// The descriptor is made on first use and watched from the running application's event loop.
void SystemClock::watch()
{
    if (m_fd < 0)
        m_fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        qFatal("SystemClock: no timer on the boot clock: %s", strerror(errno));
    if (!m_notifier && QCoreApplication::instance()) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { wake(); });
    }
}

void SystemClock::arm()
{
    itimerspec spec{};
    if (const auto next = m_timers.nextDeadline())
        spec.it_value = toTimespec(*next);
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void SystemClock::wake()
{
    std::uint64_t expirations = 0;
    (void)::read(m_fd, &expirations, sizeof expirations);
    // Only what is due now; a timer started by one of these waits for the next pass, even at zero delay.
    for (const TimerId id : m_timers.dueAt(now())) {
        if (auto fire = m_timers.take(id))
            (*fire)();
    }
    arm();
}

} // namespace Zadizo
