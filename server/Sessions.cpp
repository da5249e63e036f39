#include "Sessions.h"

#include "Secrets.h"

#include <QDateTime>

namespace Zadizo {

QString Sessions::issue(qint64 hostId)
{
    const QString token = Secrets::token();
    m_db.run(QStringLiteral("INSERT INTO sessions (host_id, token_hash, created_at) VALUES (?, ?, ?)"),
             {hostId, Secrets::digest(token), QDateTime::currentMSecsSinceEpoch()});
    return m_db.ok() ? token : QString();
}

std::optional<qint64> Sessions::hostFor(const QString& token)
{
    if (token.isEmpty() || token.size() > 200)
        return std::nullopt;
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT host_id FROM sessions WHERE token_hash = ? AND revoked_at IS NULL"),
                 {Secrets::digest(token)});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

int Sessions::revokeAll(qint64 hostId)
{
    QSqlQuery q = m_db.run(
        QStringLiteral("UPDATE sessions SET revoked_at = ? WHERE host_id = ? AND revoked_at IS NULL"),
        {QDateTime::currentMSecsSinceEpoch(), hostId});
    return q.numRowsAffected();
}

QString Sessions::bearer(const QByteArray& authorization)
{
    return authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
}

} // namespace Zadizo
