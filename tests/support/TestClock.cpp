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
    m_wallAtStart = utc.toUTC().addMSecs(-ms);
}

Clock::TimerId TestClock::startTimer(Duration delay, std::function<void()> fire)
{
    const auto id = m_nextId++;
    m_timers.emplace(std::pair{m_now + std::max(delay, Duration::zero()), id}, std::move(fire));
    return id;
}

void TestClock::stopTimer(TimerId id)
{
    std::erase_if(m_timers, [id](const auto& entry) { return entry.first.second == id; });
}

void TestClock::settle()
{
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
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        auto node = m_timers.extract(m_timers.begin());
        m_now = node.key().first;
        node.mapped()();
        settle();
    }
    m_now = target;
    settle();
}

std::optional<Clock::Duration> TestClock::advanceToNext()
{
    settle();
    if (m_timers.empty())
        return std::nullopt;
    const auto step = m_timers.begin()->first.first - m_now;
    advance(step);
    return step;
}

} // namespace Zadizo::Test
