/*
 * Signs in a device that shows a short code, which a host then approves or denies elsewhere, in
 * the manner of the OAuth device flow. issue() stores a pending grant, decide() turns it into
 * approved or denied, and poll() reports the outcome to the device and swaps an approved grant for
 * a session token, leaving it used. The state lives in the device_grants table, with times in
 * milliseconds and intervals in seconds.
 */
#include "DeviceGrants.h"

#include "Secrets.h"

namespace Zadizo {

namespace {
// No vowels, so that no code spells a word; no look-alike letters.
const QString kUserCodeAlphabet = QStringLiteral("BCDFGHJKLMNPQRSTVWXZ");
// Timers on both sides drift a little; a poll this much early still counts as on time.
constexpr qint64 kPollSlackMs = 250;
} // namespace

// Dashes, spaces and digits are dropped, so a code shown as `BCDF-GHJK` and typed as `bcdf ghjk`
// both give the stored `BCDFGHJK`. The cut at 16 bounds what reaches the query.
QString DeviceGrants::normalizeUserCode(const QString& typed)
{
    QString out;
    for (QChar c : typed) {
        if (c.isLetter())
            out += c.toUpper();
    }
    return out.left(16);
}

DeviceGrants::Issued DeviceGrants::issue(const QString& clientId, qint64 nowMs)
{
    // Old attempts are of no use to anyone; drop them as new ones arrive.
    m_db.run(QStringLiteral("DELETE FROM device_grants WHERE expires_at < ?"), {nowMs - 3600 * 1000});
    Issued out;
    out.deviceCode = Secrets::token();
    out.interval = m_interval;
    out.expiresIn = m_expiry;
    // user_code is unique, so an insert may fail on a code already in use; each round draws a new
    // one. After ten failures the caller gets an Issued with nothing filled in.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString code = Secrets::code(kUserCodeAlphabet, 8);
        m_db.run(
            QStringLiteral("INSERT INTO device_grants (device_code_hash, user_code, client_id, created_at, "
                           "expires_at, interval_s) VALUES (?, ?, ?, ?, ?, ?)"),
            {Secrets::digest(out.deviceCode), code, clientId, nowMs, nowMs + qint64(m_expiry) * 1000,
             m_interval});
        if (m_db.ok()) {
            out.userCode = code.left(4) + u'-' + code.mid(4);
            return out;
        }
    }
    return {};
}

DeviceGrants::Poll DeviceGrants::poll(const QString& deviceCode, const QString& clientId, qint64 nowMs)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT id, client_id, created_at, expires_at, interval_s, last_poll_at, "
                                "state, host_id FROM device_grants WHERE device_code_hash = ?"),
                 {Secrets::digest(deviceCode)});
    // An unknown code and one issued to another client get the same answer.
    if (!q.next() || q.value(1).toString() != clientId)
        return {{}, QStringLiteral("invalid_grant")};
    const qint64 id = q.value(0).toLongLong();
    const qint64 expiresAt = q.value(3).toLongLong();
    const qint64 interval = q.value(4).toLongLong();
    // Before the first poll the time of issue counts, so the first poll has to wait out the
    // interval too.
    const qint64 last = q.value(5).isNull() ? q.value(2).toLongLong() : q.value(5).toLongLong();
    const QString state = q.value(6).toString();
    const qint64 hostId = q.value(7).toLongLong();
    // Ends the read before the updates below; the values needed were copied out above.
    q.finish();

    if (state == QLatin1String("used"))
        return {{}, QStringLiteral("invalid_grant")};
    if (nowMs >= expiresAt)
        return {{}, QStringLiteral("expired_token")};
    if (state == QLatin1String("denied"))
        return {{}, QStringLiteral("access_denied")};
    // With an interval of 5 seconds, a poll after 4749 ms is too early and one after 4750 ms is on
    // time. The early poll also restarts the wait, so the next one is due 9750 ms later.
    if (nowMs - last < interval * 1000 - kPollSlackMs) {
        // The client is to wait 5 seconds longer from now on; hold it to that.
        m_db.run(QStringLiteral(
                     "UPDATE device_grants SET last_poll_at = ?, interval_s = interval_s + 5 WHERE id = ?"),
                 {nowMs, id});
        return {{}, QStringLiteral("slow_down")};
    }
    if (state == QLatin1String("approved")) {
        // The grant becomes used only if a token was issued and the commit succeeded. Otherwise it
        // stays approved, and a later poll can try again.
        Transaction tx(m_db);
        m_db.run(QStringLiteral("UPDATE device_grants SET state = 'used', last_poll_at = ? WHERE id = ?"),
                 {nowMs, id});
        const QString token = m_sessions.issue(hostId, nowMs);
        if (token.isEmpty() || !tx.commit())
            return {{}, QStringLiteral("server_error")};
        return {token, {}};
    }
    m_db.run(QStringLiteral("UPDATE device_grants SET last_poll_at = ? WHERE id = ?"), {nowMs, id});
    return {{}, QStringLiteral("authorization_pending")};
}

// Done means here that the code is pending and can still be decided; nothing is changed. Expiry is
// tested first, so an old code answers Expired even if it was decided.
DeviceGrants::Decision DeviceGrants::check(const QString& userCode, qint64 nowMs)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT expires_at, state FROM device_grants WHERE user_code = ?"),
                           {normalizeUserCode(userCode)});
    if (!q.next())
        return Decision::Unknown;
    if (nowMs >= q.value(0).toLongLong())
        return Decision::Expired;
    if (q.value(1).toString() != QLatin1String("pending"))
        return Decision::AlreadyDecided;
    return Decision::Done;
}

// A hostId above 0 approves for that host; 0 or less denies. The condition on 'pending' in both
// updates keeps a decision stored since check() from being overwritten.
DeviceGrants::Decision DeviceGrants::decide(const QString& userCode, qint64 hostId, qint64 nowMs)
{
    const Decision state = check(userCode, nowMs);
    if (state != Decision::Done)
        return state;
    if (hostId > 0)
        m_db.run(
            QStringLiteral("UPDATE device_grants SET state = 'approved', host_id = ? WHERE user_code = ? AND "
                           "state = 'pending'"),
            {hostId, normalizeUserCode(userCode)});
    else
        m_db.run(QStringLiteral(
                     "UPDATE device_grants SET state = 'denied' WHERE user_code = ? AND state = 'pending'"),
                 {normalizeUserCode(userCode)});
    return Decision::Done;
}

} // namespace Zadizo
