/*
 * Keeps the failure times of each key oldest first, given a clock that never runs backwards;
 * allowed() only asks, so the caller must report each failure through failed().
 */
#include "LoginLimiter.h"

namespace Zadizo {

void LoginLimiter::prune(const QString& key, qint64 nowMs)
{
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return;
    // An entry exactly one window old has expired.
    while (!it->isEmpty() && it->first() <= nowMs - m_window)
        it->removeFirst();
    if (it->isEmpty())
        m_failures.erase(it);
}

bool LoginLimiter::allowed(const QString& key, qint64 nowMs)
{
    prune(key, nowMs);
    return m_failures.value(key).size() < m_limit;
}

void LoginLimiter::failed(const QString& key, qint64 nowMs)
{
    prune(key, nowMs);
    m_failures[key].append(nowMs);
}

} // namespace Zadizo
