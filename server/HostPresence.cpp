/*
 * Records in the database which host sockets are open and since when a host has been without
 * socket, stage or power. Each socket is one row in host_connections, marked with its instance and
 * the time of its last renewal. Opening, closing, beating and lapsing change the facts; reconcile
 * then compares them with the since-times on the hosts row.
 */
#include "HostPresence.h"

#include "Secrets.h"

#include <QHash>

namespace Zadizo {

QString HostPresence::opened(qint64 hostId, qint64 sessionId, qint64 now)
{
    const QString id = Secrets::id();
    m_db.run(QStringLiteral("INSERT INTO host_connections (id, host_id, session_id, instance, opened_at, "
                            "renewed_at) VALUES (?, ?, ?, ?, ?, ?)"),
             {id, hostId, sessionId, m_instance, now, now});
    // An empty id tells the caller that the socket is not counted.
    return m_db.ok() ? id : QString();
}

void HostPresence::closed(const QString& connectionId)
{
    m_db.run(QStringLiteral("DELETE FROM host_connections WHERE id = ?"), {connectionId});
}

void HostPresence::beat(qint64 hostId, bool stage, std::optional<bool> onPower, std::optional<bool> lidClosed,
                        qint64 now)
{
    // A missing flag is written as NULL and replaces what an earlier beat said. off_power_since
    // differs: it keeps the time of the first beat without power until one reports power again.
    const auto flag = [](const std::optional<bool>& b) { return b ? QVariant(*b ? 1 : 0) : QVariant(); };
    m_db.run(QStringLiteral("UPDATE hosts SET last_seen = ?, stage = ?, on_power = ?, lid_closed = ? WHERE "
                            "id = ?"),
             {now, stage ? 1 : 0, flag(onPower), flag(lidClosed), hostId});
    // A beat without the word says nothing about power.
    if (onPower == std::optional(true))
        m_db.run(QStringLiteral("UPDATE hosts SET off_power_since = NULL WHERE id = ?"), {hostId});
    else if (onPower == std::optional(false))
        m_db.run(
            QStringLiteral("UPDATE hosts SET off_power_since = ? WHERE id = ? AND off_power_since IS NULL"),
            {now, hostId});
}

QList<qint64> HostPresence::renew(qint64 now, bool alone)
{
    m_db.run(QStringLiteral("UPDATE host_connections SET renewed_at = ? WHERE instance = ?"),
             {now, m_instance});
    // With now at 100000, rows last renewed before 40000 have lapsed. MAX keeps each host's latest
    // renewal, which becomes its away_since if no row is left.
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT host_id, MAX(renewed_at) FROM host_connections WHERE instance <> ? AND "
                       "(renewed_at < ? OR ?) GROUP BY host_id"),
        {m_instance, now - kLapseMs, alone});
    QHash<qint64, qint64> lapsed;
    while (q.next())
        lapsed.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    q.finish();
    if (lapsed.isEmpty())
        return {};
    // The same condition and values as the SELECT, so the rows deleted are those whose hosts were
    // collected.
    m_db.run(QStringLiteral("DELETE FROM host_connections WHERE instance <> ? AND (renewed_at < ? OR ?)"),
             {m_instance, now - kLapseMs, alone});
    // The host was last known to be there when its rows were last renewed.
    for (auto it = lapsed.cbegin(); it != lapsed.cend(); ++it)
        m_db.run(QStringLiteral("UPDATE hosts SET away_since = ? WHERE id = ? AND away_since IS NULL AND NOT "
                                "EXISTS (SELECT 1 FROM host_connections WHERE host_id = ?)"),
                 {it.value(), it.key(), it.key()});
    // Includes hosts that still have other sockets; the caller has each judged by reconcile.
    return lapsed.keys();
}

bool HostPresence::reconcile(qint64 hostId, qint64 now)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT stage, away_since, stage_lost_at, (SELECT COUNT(*) FROM "
                                "host_connections c WHERE c.host_id = h.id) FROM hosts h WHERE id = ?"),
                 {hostId});
    if (!q.next())
        return false;
    const bool open = q.value(3).toLongLong() > 0;
    // A NULL stage, meaning no beat has spoken of it, counts as having one while a socket is open.
    const bool stage = open && (q.value(0).isNull() || q.value(0).toBool());
    const bool away = !q.value(1).isNull();
    const bool lost = !q.value(2).isNull();
    q.finish();
    // `open` and `away` should be opposites, so equal values mean the column is behind. A host
    // without sockets gets the time once; on the next call `away` is true and the first time
    // stays.
    if (open == away)
        m_db.run(QStringLiteral("UPDATE hosts SET away_since = ? WHERE id = ?"),
                 {open ? QVariant() : QVariant(now), hostId});
    // The same rule for the stage: written only when it was lost or came back, so repeated calls
    // do not move the time.
    if (stage == lost)
        m_db.run(QStringLiteral("UPDATE hosts SET stage_lost_at = ? WHERE id = ?"),
                 {stage ? QVariant() : QVariant(now), hostId});
    return stage;
}

void HostPresence::forgetInstance()
{
    m_db.run(QStringLiteral("DELETE FROM host_connections WHERE instance = ?"), {m_instance});
}

QStringList HostPresence::revoked()
{
    QStringList out;
    // Limited to this instance, since only it can close these sockets.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT c.id FROM host_connections c JOIN sessions s ON s.id = "
                                          "c.session_id WHERE c.instance = ? AND s.revoked_at IS NOT NULL"),
                           {m_instance});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace Zadizo
