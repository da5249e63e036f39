/*
 * Keeps a list of event times per key, oldest first, and drops expired ones from the front before
 * each answer; only record() adds to it.
 */
#include "RateLimiter.h"

namespace Zadizo {

void RateLimiter::prune(const QString& key, qint64 nowMs)
{
    auto it = m_events.find(key);
    if (it == m_events.end())
        return;
    while (!it->isEmpty() && it->first() <= nowMs - m_window)
        it->removeFirst();
    if (it->isEmpty())
        m_events.erase(it);
}

void RateLimiter::prune(qint64 nowMs)
{
    // Works on a copy of the keys, since pruning may erase entries from the hash being walked.
    const QStringList keys = m_events.keys();
    for (const QString& key : keys)
        prune(key, nowMs);
}

bool RateLimiter::allowed(const QString& key, qint64 nowMs)
{
    prune(key, nowMs);
    return m_events.value(key).size() < m_limit;
}

void RateLimiter::record(const QString& key, qint64 nowMs)
{
    prune(key, nowMs);
    m_events[key].append(nowMs);
}

qint64 RateLimiter::retryAfterMs(const QString& key, qint64 nowMs)
{
    prune(key, nowMs);
    // With limit 3, window 1000 and events at 100, 200, 300 and 400, the entry at index 1 decides:
    // at 500 the wait is 200 + 1000 - 500 = 700.
    const QList<qint64> events = m_events.value(key);
    if (events.size() < m_limit)
        return 0;
    // The one that leaves the window first makes room.
    return events[events.size() - m_limit] + m_window - nowMs;
}

} // namespace Zadizo
