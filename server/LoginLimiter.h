#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace Zadizo {

// Counts failed sign-ins per key (an address, a client) in a sliding window and refuses further tries past a
// limit.
class LoginLimiter
{
public:
    LoginLimiter(int limit, qint64 windowMs) : m_limit(limit), m_window(windowMs) {}

    bool allowed(const QString& key, qint64 nowMs);
    void failed(const QString& key, qint64 nowMs);

private:
    void prune(const QString& key, qint64 nowMs);

    int m_limit;
    qint64 m_window;
    QHash<QString, QList<qint64>> m_failures;
};

} // namespace Zadizo
