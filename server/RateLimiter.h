#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace Zadizo {

// Counts events per key (failed sign-ins, guests' posts) in a sliding window and refuses more past a limit.
class RateLimiter
{
public:
    RateLimiter(int limit, qint64 windowMs) : m_limit(limit), m_window(windowMs) {}

    bool allowed(const QString& key, qint64 nowMs);
    void record(const QString& key, qint64 nowMs);
    // Until the next one is allowed again; 0 when it is now.
    qint64 retryAfterMs(const QString& key, qint64 nowMs);
    // Forgets every key that has nothing left in the window.
    void prune(qint64 nowMs);

private:
    void prune(const QString& key, qint64 nowMs);

    int m_limit;
    qint64 m_window;
    QHash<QString, QList<qint64>> m_events;
};

} // namespace Zadizo
