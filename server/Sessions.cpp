/*
 * Hands out, looks up and revokes the tokens that stand for a signed-in host. issue() returns the
 * plain token and stores its digest, so find() must digest what a caller presents before it can
 * match a row. Revoking sets revoked_at and leaves the row in place, which is why the lookups
 * filter on that column.
 */
#include "Sessions.h"

#include "Secrets.h"

namespace Zadizo {

QString Sessions::issue(qint64 hostId, qint64 now)
{
    const QString token = Secrets::token();
    m_db.run(QStringLiteral("INSERT INTO sessions (host_id, token_hash, created_at) VALUES (?, ?, ?)"),
             {hostId, Secrets::digest(token), now});
    // A failed insert gives an empty string, which find() refuses.
    return m_db.ok() ? token : QString();
}

std::optional<Sessions::Session> Sessions::find(const QString& token)
{
    // Empty or overlong input is turned away before it costs a digest and a query.
    if (token.isEmpty() || token.size() > 200)
        return std::nullopt;
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT id, host_id FROM sessions WHERE token_hash = ? AND revoked_at IS NULL"),
        {Secrets::digest(token)});
    if (!q.next())
        return std::nullopt;
    return Session{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

std::optional<qint64> Sessions::hostFor(const QString& token)
{
    const std::optional<Session> s = find(token);
    return s ? std::optional(s->hostId) : std::nullopt;
}

bool Sessions::revoked(qint64 sessionId)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT 1 FROM sessions WHERE id = ? AND revoked_at IS NULL"), {sessionId});
    // No unrevoked row means revoked, or an id that was never there; ok() keeps a failed query,
    // which also has no row, from counting.
    return m_db.ok() && !q.next();
}

int Sessions::revokeAll(qint64 hostId, qint64 now)
{
    QSqlQuery q = m_db.run(
        QStringLiteral("UPDATE sessions SET revoked_at = ? WHERE host_id = ? AND revoked_at IS NULL"),
        {now, hostId});
    return q.numRowsAffected();
}

QString Sessions::bearer(const QByteArray& authorization)
{
    static const QByteArray scheme = "bearer ";
    // The size test comes first because first(n) needs n bytes to be there; it also drops a header
    // with nothing after the scheme.
    if (authorization.size() <= scheme.size() ||
        authorization.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    return QString::fromUtf8(authorization.mid(scheme.size()));
}

} // namespace Zadizo
