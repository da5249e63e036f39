#include "Lineup.h"

#include "Secrets.h"

namespace Zadizo {

namespace {
const QString kJoinAlphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
const QString kEventColumns = QStringLiteral(
    "id, name, status, audience_joining, join_code, launched_at, ended_at, ends_by, cap_at, sponsor");
constexpr int kNameMax = 120;

QJsonValue timeOrNull(const QVariant& v)
{
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(JsonReply::time(v.toLongLong()));
}

QJsonValue textOrNull(const QVariant& v)
{
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
}

JsonReply noEvent()
{
    return JsonReply::error(409, QStringLiteral("no_event"));
}

JsonReply unknown(const QString& what)
{
    return JsonReply::error(404, QStringLiteral("unknown_%1").arg(what));
}

bool queued(const QString& status)
{
    return status == QLatin1String("invited") || status == QLatin1String("joined") ||
           status == QLatin1String("ready");
}
} // namespace

QString Lineup::joinUrl(const QString& code) const
{
    return link(QStringLiteral("j"), code);
}

QString Lineup::presenterLink(const QString& token) const
{
    return link(QStringLiteral("p"), token);
}

QString Lineup::link(const QString& prefix, const QString& token) const
{
    return m_publicUrl.toString() + u'/' + prefix + u'/' + token;
}

QString Lineup::currentEvent(qint64 hostId)
{
    QSqlQuery q =
        m_db.run(QStringLiteral(
                     "SELECT id FROM events WHERE host_id = ? AND status IN ('live', 'interrupted') LIMIT 1"),
                 {hostId});
    return q.next() ? q.value(0).toString() : QString();
}

QJsonObject Lineup::eventObject(QSqlQuery& q)
{
    return QJsonObject{
        {QStringLiteral("id"), q.value(0).toString()},
        {QStringLiteral("name"), q.value(1).toString()},
        {QStringLiteral("status"), q.value(2).toString()},
        {QStringLiteral("audienceJoining"), q.value(3).toBool()},
        {QStringLiteral("joinCode"), q.value(4).toString()},
        {QStringLiteral("joinUrl"), joinUrl(q.value(4).toString())},
        {QStringLiteral("launchedAt"), timeOrNull(q.value(5))},
        {QStringLiteral("endedAt"), timeOrNull(q.value(6))},
        {QStringLiteral("endsBy"), timeOrNull(q.value(7))},
        {QStringLiteral("capAt"), timeOrNull(q.value(8))},
        {QStringLiteral("sponsor"), textOrNull(q.value(9))},
    };
}

QJsonObject Lineup::snapshot(qint64 hostId)
{
    QJsonObject frame{{QStringLiteral("type"), QStringLiteral("lineup.snapshot")}};
    QJsonArray presenters, requests, dismissed, remotes;
    QJsonValue event = QJsonValue::Null;
    QJsonValue live = QJsonValue::Null;

    QSqlQuery e = m_db.run(QStringLiteral("SELECT %1 FROM events WHERE host_id = ? AND status IN ('live', "
                                          "'interrupted') LIMIT 1")
                               .arg(kEventColumns),
                           {hostId});
    if (e.next()) {
        event = eventObject(e);
        const QString eventId = e.value(0).toString();
        e.finish();

        QSqlQuery p =
            m_db.run(QStringLiteral("SELECT id, email, name, status, link_token FROM presenters WHERE "
                                    "event_id = ? ORDER BY position"),
                     {eventId});
        while (p.next())
            presenters.append(
                QJsonObject{{QStringLiteral("id"), p.value(0).toString()},
                            {QStringLiteral("email"), textOrNull(p.value(1))},
                            {QStringLiteral("name"), textOrNull(p.value(2))},
                            {QStringLiteral("status"), p.value(3).toString()},
                            {QStringLiteral("link"), link(QStringLiteral("p"), p.value(4).toString())}});

        QSqlQuery r =
            m_db.run(QStringLiteral("SELECT id, name, requested_at, asked_again, state FROM requests WHERE "
                                    "event_id = ? AND state IN ('open', 'dismissed') ORDER BY requested_at, "
                                    "rowid"),
                     {eventId});
        while (r.next()) {
            QJsonObject item{{QStringLiteral("id"), r.value(0).toString()},
                             {QStringLiteral("name"), r.value(1).toString()},
                             {QStringLiteral("requestedAt"), JsonReply::time(r.value(2).toLongLong())}};
            if (!r.value(3).isNull())
                item.insert(QStringLiteral("askedAgain"), r.value(3).toBool());
            (r.value(4).toString() == QLatin1String("open") ? requests : dismissed).append(item);
        }

        QSqlQuery m = m_db.run(QStringLiteral("SELECT id, label, code, status, connected FROM remotes WHERE "
                                              "event_id = ? ORDER BY created_at, rowid"),
                               {eventId});
        while (m.next())
            remotes.append(QJsonObject{{QStringLiteral("id"), m.value(0).toString()},
                                       {QStringLiteral("label"), m.value(1).toString()},
                                       {QStringLiteral("code"), m.value(2).toString()},
                                       {QStringLiteral("status"), m.value(3).toString()},
                                       {QStringLiteral("connected"), m.value(4).toBool()}});

        QSqlQuery l = m_db.run(
            QStringLiteral("SELECT presenter_id, started_at, screen, leg FROM live_acts WHERE event_id = ?"),
            {eventId});
        if (l.next())
            live = QJsonObject{{QStringLiteral("presenterId"), l.value(0).toString()},
                               {QStringLiteral("startedAt"), JsonReply::time(l.value(1).toLongLong())},
                               {QStringLiteral("screen"), l.value(2).toString()},
                               {QStringLiteral("leg"), l.value(3).toString()}};
    }
    frame.insert(QStringLiteral("event"), event);
    frame.insert(QStringLiteral("presenters"), presenters);
    frame.insert(QStringLiteral("requests"), requests);
    frame.insert(QStringLiteral("dismissed"), dismissed);
    frame.insert(QStringLiteral("remotes"), remotes);
    frame.insert(QStringLiteral("live"), live);
    return frame;
}

QJsonArray Lineup::events(qint64 hostId)
{
    QJsonArray out;
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT %1 FROM events WHERE host_id = ? ORDER BY CASE status WHEN 'live' "
                                "THEN 0 WHEN 'interrupted' THEN 0 WHEN 'draft' THEN 1 ELSE 2 END, "
                                "ended_at DESC, created_at DESC")
                     .arg(kEventColumns),
                 {hostId});
    while (q.next())
        out.append(JsonReply::snakeKeys(eventObject(q)));
    return out;
}

QString Lineup::addDraft(qint64 hostId, const QString& name, qint64 now)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString id = Secrets::id();
        m_db.run(QStringLiteral("INSERT INTO events (id, host_id, name, status, audience_joining, join_code, "
                                "created_at) VALUES (?, ?, ?, 'draft', 1, ?, ?)"),
                 {id, hostId, name, Secrets::code(kJoinAlphabet, 6), now});
        if (m_db.ok())
            return id;
    }
    return {};
}

JsonReply Lineup::launchNew(qint64 hostId, const QString& name, bool audienceJoining, qint64 now)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kNameMax)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("name"));
    if (!currentEvent(hostId).isEmpty())
        return JsonReply::error(409, QStringLiteral("event_running"));
    Transaction tx(m_db);
    const QString id = addDraft(hostId, trimmed, now);
    if (id.isEmpty())
        return JsonReply::error(500, QStringLiteral("server_error"));
    m_db.run(QStringLiteral("UPDATE events SET audience_joining = ? WHERE id = ?"),
             {audienceJoining ? 1 : 0, id});
    JsonReply r = launch(hostId, id, now);
    if (r.status == 200 && !tx.commit())
        return JsonReply::error(500, QStringLiteral("server_error"));
    return r;
}

JsonReply Lineup::launch(qint64 hostId, const QString& eventId, qint64 now)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT status FROM events WHERE id = ? AND host_id = ?"), {eventId, hostId});
    if (!q.next())
        return unknown(QStringLiteral("event"));
    const QString status = q.value(0).toString();
    q.finish();
    if (status != QLatin1String("draft") && status != QLatin1String("ended"))
        return JsonReply::error(409, QStringLiteral("event_running"));
    if (!currentEvent(hostId).isEmpty())
        return JsonReply::error(409, QStringLiteral("event_running"));
    // A relaunch keeps the lineup and the links; it starts a new evening with a fresh end time.
    m_db.run(
        QStringLiteral("UPDATE events SET status = 'live', launched_at = ?, ended_at = NULL, ends_by = ?, "
                       "cap_at = ? WHERE id = ?"),
        {now, now + kEventLengthMs, now + kEventCapMs, eventId});
    return m_db.ok() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

void Lineup::finishLive(const QString& eventId)
{
    m_db.run(
        QStringLiteral("UPDATE presenters SET status = 'done' WHERE event_id = ? AND status = 'presenting'"),
        {eventId});
    m_db.run(QStringLiteral("DELETE FROM live_acts WHERE event_id = ?"), {eventId});
}

JsonReply Lineup::endEvent(qint64 hostId, qint64 now)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    Transaction tx(m_db);
    finishLive(eventId);
    // Phones hold the controls for one evening only.
    m_db.run(QStringLiteral("DELETE FROM remotes WHERE event_id = ?"), {eventId});
    m_db.run(QStringLiteral("DELETE FROM remote_invites WHERE event_id = ?"), {eventId});
    m_db.run(QStringLiteral("UPDATE events SET status = 'ended', ended_at = ? WHERE id = ?"), {now, eventId});
    return tx.commit() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

qint64 Lineup::nextPosition(const QString& eventId)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT COALESCE(MAX(position), 0) + 1 FROM presenters WHERE event_id = ?"),
                 {eventId});
    return q.next() ? q.value(0).toLongLong() : 1;
}

JsonReply Lineup::addPresenter(const Host& host, const QString& email)
{
    const QString address = email.trimmed();
    if (!HostAccounts::plausibleEmail(address))
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("email"));
    const QString eventId = currentEvent(host.id);
    if (eventId.isEmpty())
        return noEvent();
    if (address.compare(host.email, Qt::CaseInsensitive) == 0)
        return JsonReply::error(409, QStringLiteral("own_address"));
    QSqlQuery q = m_db.run(QStringLiteral("SELECT 1 FROM presenters WHERE event_id = ? AND email = ?"),
                           {eventId, address});
    if (q.next())
        return JsonReply::error(409, QStringLiteral("already_in_lineup"));
    q.finish();
    m_db.run(QStringLiteral(
                 "INSERT INTO presenters (id, event_id, email, name, status, link_token, position) VALUES "
                 "(?, ?, ?, NULL, 'invited', ?, ?)"),
             {Secrets::id(), eventId, address, Secrets::token(), nextPosition(eventId)});
    return m_db.ok() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

JsonReply Lineup::movePresenter(qint64 hostId, const QString& id, const std::optional<QString>& before)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QStringList order;
    QHash<QString, QString> status;
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT id, status FROM presenters WHERE event_id = ? ORDER BY position"), {eventId});
    while (q.next()) {
        order << q.value(0).toString();
        status.insert(order.last(), q.value(1).toString());
    }
    q.finish();
    if (!status.contains(id))
        return unknown(QStringLiteral("presenter"));
    if (before && !status.contains(*before))
        return unknown(QStringLiteral("presenter"));
    if (!queued(status.value(id)) || (before && !queued(status.value(*before))))
        return JsonReply::error(409, QStringLiteral("not_queued"));
    if (before && *before == id)
        return JsonReply::ok({}, false);
    order.removeOne(id);
    if (before) {
        order.insert(order.indexOf(*before), id);
    } else {
        // The end of the queue: after the last queued presenter, so done ones keep their place.
        int at = order.size();
        while (at > 0 && !queued(status.value(order[at - 1])))
            --at;
        order.insert(at, id);
    }
    Transaction tx(m_db);
    for (int i = 0; i < order.size(); ++i)
        m_db.run(QStringLiteral("UPDATE presenters SET position = ? WHERE id = ?"), {i + 1, order[i]});
    return tx.commit() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

JsonReply Lineup::requeuePresenter(qint64 hostId, const QString& id)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT status, joined FROM presenters WHERE id = ? AND event_id = ?"), {id, eventId});
    if (!q.next())
        return unknown(QStringLiteral("presenter"));
    const QString status = q.value(0).toString();
    const bool joined = q.value(1).toBool();
    q.finish();
    if (status != QLatin1String("done"))
        return JsonReply::error(409, QStringLiteral("not_done"));
    m_db.run(QStringLiteral("UPDATE presenters SET status = ?, position = ? WHERE id = ?"),
             {joined ? QStringLiteral("joined") : QStringLiteral("invited"), nextPosition(eventId), id});
    return JsonReply::ok();
}

JsonReply Lineup::removePresenter(qint64 hostId, const QString& id)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT 1 FROM presenters WHERE id = ? AND event_id = ?"), {id, eventId});
    if (!q.next())
        return unknown(QStringLiteral("presenter"));
    q.finish();
    Transaction tx(m_db);
    m_db.run(QStringLiteral("DELETE FROM live_acts WHERE event_id = ? AND presenter_id = ?"), {eventId, id});
    m_db.run(QStringLiteral("DELETE FROM presenters WHERE id = ?"), {id});
    return tx.commit() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

JsonReply Lineup::admitRequest(qint64 hostId, const QString& id)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q = m_db.run(
        QStringLiteral(
            "SELECT name FROM requests WHERE id = ? AND event_id = ? AND state IN ('open', 'dismissed')"),
        {id, eventId});
    if (!q.next())
        return unknown(QStringLiteral("request"));
    const QString name = q.value(0).toString();
    q.finish();
    Transaction tx(m_db);
    const QString presenterId = Secrets::id();
    m_db.run(QStringLiteral("UPDATE requests SET state = 'admitted', presenter_id = ? WHERE id = ?"),
             {presenterId, id});
    // Who asked is already on the presenters' page, so they count as joined.
    m_db.run(QStringLiteral(
                 "INSERT INTO presenters (id, event_id, email, name, status, joined, link_token, position) "
                 "VALUES (?, ?, NULL, ?, 'joined', 1, ?, ?)"),
             {presenterId, eventId, name, Secrets::token(), nextPosition(eventId)});
    return tx.commit() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

JsonReply Lineup::dismissRequest(qint64 hostId, const QString& id)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT state FROM requests WHERE id = ? AND event_id = ? AND state IN ('open', "
                       "'dismissed')"),
        {id, eventId});
    if (!q.next())
        return unknown(QStringLiteral("request"));
    const bool open = q.value(0).toString() == QLatin1String("open");
    q.finish();
    if (!open)
        return JsonReply::error(409, QStringLiteral("not_open"));
    m_db.run(QStringLiteral("UPDATE requests SET state = 'dismissed' WHERE id = ?"), {id});
    return JsonReply::ok();
}

JsonReply Lineup::bringUp(qint64 hostId, const QString& presenterId, qint64 now)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q = m_db.run(QStringLiteral("SELECT status FROM presenters WHERE id = ? AND event_id = ?"),
                           {presenterId, eventId});
    if (!q.next())
        return unknown(QStringLiteral("presenter"));
    const QString status = q.value(0).toString();
    q.finish();
    if (!queued(status))
        return JsonReply::error(409, QStringLiteral("not_queued"));
    Transaction tx(m_db);
    finishLive(eventId);
    m_db.run(QStringLiteral("UPDATE presenters SET status = 'presenting' WHERE id = ?"), {presenterId});
    // Until the presenter's call connects, the stage shows the venue's own screen.
    m_db.run(QStringLiteral(
                 "INSERT INTO live_acts (event_id, presenter_id, started_at, screen, leg) VALUES (?, ?, ?, "
                 "'own', 'none')"),
             {eventId, presenterId, now});
    return tx.commit() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

JsonReply Lineup::endPitch(qint64 hostId)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q = m_db.run(QStringLiteral("SELECT 1 FROM live_acts WHERE event_id = ?"), {eventId});
    if (!q.next())
        return JsonReply::error(409, QStringLiteral("nobody_live"));
    q.finish();
    Transaction tx(m_db);
    finishLive(eventId);
    return tx.commit() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

JsonReply Lineup::mintRemoteInvite(qint64 hostId, qint64 now)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    const QString id = Secrets::id();
    const QString token = Secrets::token();
    const qint64 expires = now + kRemoteInviteMs;
    m_db.run(QStringLiteral(
                 "INSERT INTO remote_invites (id, event_id, token_hash, expires_at) VALUES (?, ?, ?, ?)"),
             {id, eventId, Secrets::digest(token), expires});
    if (!m_db.ok())
        return JsonReply::error(500, QStringLiteral("server_error"));
    return JsonReply::ok({{QStringLiteral("id"), id},
                          {QStringLiteral("url"), link(QStringLiteral("r"), token)},
                          {QStringLiteral("expires_at"), JsonReply::time(expires)}},
                         false);
}

JsonReply Lineup::approveRemote(qint64 hostId, const QString& id, qint64 endsBy, qint64 now)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT status FROM remotes WHERE id = ? AND event_id = ?"), {id, eventId});
    if (!q.next())
        return unknown(QStringLiteral("remote"));
    const QString status = q.value(0).toString();
    q.finish();
    if (status != QLatin1String("asked"))
        return JsonReply::error(409, QStringLiteral("not_asked"));
    if (endsBy <= now)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("endsBy"));
    Transaction tx(m_db);
    m_db.run(QStringLiteral("UPDATE remotes SET status = 'approved' WHERE id = ?"), {id});
    // The end time never goes past the cap.
    m_db.run(QStringLiteral(
                 "UPDATE events SET ends_by = CASE WHEN cap_at < ? THEN cap_at ELSE ? END WHERE id = ?"),
             {endsBy, endsBy, eventId});
    return tx.commit() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

JsonReply Lineup::removeRemote(qint64 hostId, const QString& id)
{
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q =
        m_db.run(QStringLiteral("DELETE FROM remotes WHERE id = ? AND event_id = ?"), {id, eventId});
    if (q.numRowsAffected() <= 0)
        return unknown(QStringLiteral("remote"));
    return JsonReply::ok();
}

JsonReply Lineup::extendEvent(qint64 hostId, qint64 minutes, qint64 now)
{
    if (minutes <= 0 || minutes > 24 * 60)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("minutes"));
    const QString eventId = currentEvent(hostId);
    if (eventId.isEmpty())
        return noEvent();
    QSqlQuery q = m_db.run(QStringLiteral("SELECT ends_by, cap_at FROM events WHERE id = ?"), {eventId});
    q.next();
    const qint64 endsBy = q.value(0).toLongLong();
    const qint64 cap = q.value(1).toLongLong();
    q.finish();
    if (endsBy >= cap)
        return JsonReply::error(409, QStringLiteral("at_cap"));
    const qint64 extended = std::min(std::max(endsBy, now) + minutes * 60 * 1000, cap);
    m_db.run(QStringLiteral("UPDATE events SET ends_by = ? WHERE id = ?"), {extended, eventId});
    return JsonReply::ok();
}

JsonReply Lineup::askToPresent(const QString& joinCode, const QString& name, qint64 now, qint64* hostId)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kNameMax)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("name"));
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT id, host_id, audience_joining FROM events WHERE join_code = ? AND "
                                "status IN ('live', 'interrupted')"),
                 {joinCode.toUpper()});
    if (!q.next())
        return unknown(QStringLiteral("event"));
    const QString eventId = q.value(0).toString();
    *hostId = q.value(1).toLongLong();
    const bool open = q.value(2).toBool();
    q.finish();
    if (!open)
        return JsonReply::error(409, QStringLiteral("joining_closed"));
    const QString id = Secrets::id();
    const QString token = Secrets::token();
    m_db.run(
        QStringLiteral("INSERT INTO requests (id, event_id, name, requested_at, state, token_hash) VALUES "
                       "(?, ?, ?, ?, 'open', ?)"),
        {id, eventId, trimmed, now, Secrets::digest(token)});
    return m_db.ok() ? JsonReply::ok({{QStringLiteral("request_id"), id}, {QStringLiteral("token"), token}})
                     : JsonReply::error(500, QStringLiteral("server_error"));
}

JsonReply Lineup::claimRemote(const QString& inviteToken, const QString& label, qint64 now, qint64* hostId)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kNameMax)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("label"));
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT i.id, i.event_id, i.expires_at, i.used, e.host_id FROM "
                                "remote_invites i JOIN events e ON e.id = i.event_id WHERE i.token_hash = ? "
                                "AND e.status IN ('live', 'interrupted')"),
                 {Secrets::digest(inviteToken)});
    if (!q.next())
        return unknown(QStringLiteral("invite"));
    const QString inviteId = q.value(0).toString();
    const QString eventId = q.value(1).toString();
    const bool usable = q.value(2).toLongLong() > now && !q.value(3).toBool();
    *hostId = q.value(4).toLongLong();
    q.finish();
    if (!usable)
        return JsonReply::error(409, QStringLiteral("invite_used_or_expired"));
    const QString id = Secrets::id();
    const QString token = Secrets::token();
    const QString code = Secrets::code(QStringLiteral("0123456789"), 4);
    Transaction tx(m_db);
    m_db.run(QStringLiteral("UPDATE remote_invites SET used = 1 WHERE id = ?"), {inviteId});
    m_db.run(QStringLiteral(
                 "INSERT INTO remotes (id, event_id, label, code, status, token_hash, created_at) VALUES "
                 "(?, ?, ?, ?, 'asked', ?, ?)"),
             {id, eventId, trimmed, code, Secrets::digest(token), now});
    if (!tx.commit())
        return JsonReply::error(500, QStringLiteral("server_error"));
    return JsonReply::ok({{QStringLiteral("remote_id"), id},
                          {QStringLiteral("token"), token},
                          {QStringLiteral("code"), code}});
}

qint64 Lineup::hostOfApprovedRemote(const QString& remoteToken)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT e.host_id FROM remotes r JOIN events e ON e.id = r.event_id WHERE "
                                "r.token_hash = ? AND r.status = 'approved' AND e.status IN ('live', "
                                "'interrupted')"),
                 {Secrets::digest(remoteToken)});
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool Lineup::presenterInCurrentEvent(qint64 hostId, const QString& presenterId)
{
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT 1 FROM presenters p JOIN events e ON e.id = p.event_id WHERE p.id = ? "
                       "AND e.host_id = ? AND e.status IN ('live', 'interrupted')"),
        {presenterId, hostId});
    return q.next();
}

QList<qint64> Lineup::endDueEvents(qint64 now)
{
    QList<qint64> hosts;
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT host_id FROM events WHERE status IN ('live', 'interrupted') AND ends_by <= ?"),
        {now});
    while (q.next())
        hosts << q.value(0).toLongLong();
    q.finish();
    for (qint64 host : hosts)
        endEvent(host, now);
    return hosts;
}

} // namespace Zadizo
