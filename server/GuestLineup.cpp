#include "GuestLineup.h"

#include "Secrets.h"

namespace Zadizo {

namespace {
const QString kRunning = QStringLiteral("e.status IN ('live', 'interrupted')");
const QString kQueued = QStringLiteral("('invited', 'joined', 'ready')");

QJsonValue textOrNull(const QVariant& v)
{
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
}

// What a presenter is called where only one text fits.
QJsonValue shownName(const QVariant& name, const QVariant& email)
{
    return textOrNull(name.isNull() ? email : name);
}
} // namespace

JsonReply GuestLineup::joinInfo(const QString& joinCode)
{
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT e.name, e.audience_joining, %1, e.status FROM events e WHERE e.join_code = ?")
            .arg(kRunning),
        {joinCode.toUpper()});
    if (q.next() && q.value(3).toString() == QLatin1String("ended"))
        return JsonReply::error(410, QStringLiteral("event_ended"));
    if (!q.isValid() || !q.value(2).toBool())
        return JsonReply::error(404, QStringLiteral("unknown_event"));
    return JsonReply::ok({{QStringLiteral("name"), q.value(0).toString()},
                          {QStringLiteral("audienceJoining"), q.value(1).toBool()}},
                         false);
}

JsonReply GuestLineup::requestState(const QString& requestToken)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT r.state, p.link_token, %1, e.status FROM requests r JOIN "
                                          "events e ON e.id = r.event_id LEFT JOIN presenters p ON p.id = "
                                          "r.presenter_id WHERE r.token_hash = ?")
                               .arg(kRunning),
                           {Secrets::digest(requestToken)});
    // A page still waiting when the evening ends hears that it ended, not that its request is unknown.
    if (q.next() && q.value(3).toString() == QLatin1String("ended"))
        return JsonReply::error(410, QStringLiteral("event_ended"));
    if (!q.isValid() || !q.value(2).toBool())
        return JsonReply::error(404, QStringLiteral("unknown_request"));
    QJsonObject body{{QStringLiteral("state"), q.value(0).toString()}};
    if (body.value(QLatin1String("state")) == QLatin1String("admitted")) {
        // Removed from the lineup after being admitted: the request has nothing left to show.
        if (q.value(1).isNull())
            return JsonReply::error(404, QStringLiteral("unknown_request"));
        body.insert(QStringLiteral("link"), m_lineup.presenterLink(q.value(1).toString()));
    }
    return JsonReply::ok(body, false);
}

JsonReply GuestLineup::askAgain(const QString& requestToken, qint64 now, qint64* hostId)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT r.id, r.state, e.host_id, e.audience_joining FROM requests r "
                                "JOIN events e ON e.id = r.event_id WHERE r.token_hash = ? AND %1")
                     .arg(kRunning),
                 {Secrets::digest(requestToken)});
    if (!q.next())
        return JsonReply::error(404, QStringLiteral("unknown_request"));
    const QString id = q.value(0).toString();
    const QString state = q.value(1).toString();
    *hostId = q.value(2).toLongLong();
    const bool open = q.value(3).toBool();
    q.finish();
    if (state != QLatin1String("dismissed"))
        return JsonReply::error(409, QStringLiteral("not_dismissed"));
    if (!open)
        return JsonReply::error(409, QStringLiteral("joining_closed"));
    m_db.run(
        QStringLiteral("UPDATE requests SET state = 'open', asked_again = 1, requested_at = ? WHERE id = ?"),
        {now, id});
    return m_db.ok() ? JsonReply::ok() : JsonReply::error(500, QStringLiteral("server_error"));
}

std::optional<GuestLineup::Seat> GuestLineup::presenterByLink(const QString& linkToken)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT p.id, e.host_id, e.id FROM presenters p JOIN events e ON "
                                          "e.id = p.event_id WHERE p.link_token = ?"),
                           {linkToken});
    if (linkToken.isEmpty() || !q.next())
        return std::nullopt;
    return Seat{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString()};
}

std::optional<QJsonObject> GuestLineup::presenterState(const QString& presenterId)
{
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT p.name, p.email, p.status, p.position, p.event_id, e.name, %1, "
                       "(SELECT presenter_id FROM live_acts WHERE event_id = p.event_id), e.status FROM "
                       "presenters p JOIN events e ON e.id = p.event_id WHERE p.id = ?")
            .arg(kRunning),
        {presenterId});
    if (!q.next())
        return std::nullopt;
    const QString status = q.value(2).toString();
    const qint64 position = q.value(3).toLongLong();
    const QString eventId = q.value(4).toString();
    QJsonObject state{{QStringLiteral("type"), QStringLiteral("presenter.state")},
                      {QStringLiteral("presenterId"), presenterId},
                      {QStringLiteral("name"), shownName(q.value(0), q.value(1))},
                      {QStringLiteral("status"), status},
                      {QStringLiteral("event"), q.value(5).toString()},
                      {QStringLiteral("running"), q.value(6).toBool()},
                      {QStringLiteral("eventStatus"), q.value(8).toString()},
                      {QStringLiteral("onStage"), q.value(7).toString() == presenterId}};
    q.finish();
    QSqlQuery ahead = m_db.run(
        QStringLiteral("SELECT COUNT(*) FROM presenters WHERE event_id = ? AND status IN %1 AND position < ?")
            .arg(kQueued),
        {eventId, position});
    state.insert(QStringLiteral("ahead"), ahead.next() ? ahead.value(0).toInt() : 0);
    return state;
}

bool GuestLineup::markJoined(const QString& presenterId)
{
    QSqlQuery q = m_db.run(
        QStringLiteral(
            "UPDATE presenters SET status = 'joined', joined = 1 WHERE id = ? AND status = 'invited'"),
        {presenterId});
    const bool changed = q.numRowsAffected() > 0;
    m_db.run(QStringLiteral("UPDATE presenters SET joined = 1 WHERE id = ?"), {presenterId});
    return changed;
}

bool GuestLineup::markReady(const QString& presenterId, bool ready)
{
    QSqlQuery q =
        ready ? m_db.run(QStringLiteral("UPDATE presenters SET status = 'ready', joined = 1 WHERE id = "
                                        "? AND status IN ('invited', 'joined')"),
                         {presenterId})
              : m_db.run(QStringLiteral("UPDATE presenters SET status = 'joined' WHERE id = ? AND "
                                        "status = 'ready'"),
                         {presenterId});
    return q.numRowsAffected() > 0;
}

bool GuestLineup::reportScreen(const QString& presenterId, const QString& state)
{
    QString screen, leg;
    if (state == QLatin1String("connected")) {
        screen = QStringLiteral("connected");
        leg = QStringLiteral("up");
    } else if (state == QLatin1String("lost")) {
        screen = QStringLiteral("lost");
        leg = QStringLiteral("lost");
    } else if (state == QLatin1String("ended")) {
        // The presenter stopped sharing: the stage goes back to the venue's own screen.
        screen = QStringLiteral("own");
        leg = QStringLiteral("ended");
    } else {
        return false;
    }
    QSqlQuery q =
        m_db.run(QStringLiteral("UPDATE live_acts SET screen = ?, leg = ? WHERE presenter_id = ? AND "
                                "(screen <> ? OR leg <> ?)"),
                 {screen, leg, presenterId, screen, leg});
    return q.numRowsAffected() > 0;
}

bool GuestLineup::loseScreen(const QString& presenterId)
{
    QSqlQuery q = m_db.run(
        QStringLiteral(
            "UPDATE live_acts SET screen = 'lost', leg = 'lost' WHERE presenter_id = ? AND leg = 'up'"),
        {presenterId});
    return q.numRowsAffected() > 0;
}

std::optional<GuestLineup::Seat> GuestLineup::remoteByToken(const QString& remoteToken)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT r.id, e.host_id, e.id FROM remotes r JOIN events e ON e.id "
                                          "= r.event_id WHERE r.token_hash = ? AND %1")
                               .arg(kRunning),
                           {Secrets::digest(remoteToken)});
    if (!q.next())
        return std::nullopt;
    return Seat{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString()};
}

std::optional<QJsonObject> GuestLineup::remoteState(const QString& remoteId)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT r.label, r.code, r.status, e.name, e.ends_by, e.cap_at, "
                                          "e.host_id, e.id, e.status FROM remotes r JOIN events e ON e.id = "
                                          "r.event_id WHERE r.id = ? AND %1")
                               .arg(kRunning),
                           {remoteId});
    if (!q.next())
        return std::nullopt;
    QJsonObject state{
        {QStringLiteral("type"), QStringLiteral("remote.state")},
        {QStringLiteral("label"), q.value(0).toString()},
        {QStringLiteral("code"), q.value(1).toString()},
        {QStringLiteral("status"), q.value(2).toString()},
        {QStringLiteral("eventStatus"), q.value(8).toString()},
        {QStringLiteral("event"),
         QJsonObject{
             {QStringLiteral("name"), q.value(3).toString()},
             {QStringLiteral("endsBy"),
              q.value(4).isNull() ? QJsonValue() : QJsonValue(JsonReply::time(q.value(4).toLongLong()))},
             {QStringLiteral("capAt"),
              q.value(5).isNull() ? QJsonValue() : QJsonValue(JsonReply::time(q.value(5).toLongLong()))}}}};
    const qint64 hostId = q.value(6).toLongLong();
    const QString eventId = q.value(7).toString();
    q.finish();

    QJsonValue live = QJsonValue::Null;
    QSqlQuery l =
        m_db.run(QStringLiteral("SELECT p.id, p.name, p.email FROM live_acts l JOIN presenters p ON "
                                "p.id = l.presenter_id WHERE l.event_id = ?"),
                 {eventId});
    if (l.next())
        live = QJsonObject{{QStringLiteral("presenterId"), l.value(0).toString()},
                           {QStringLiteral("name"), shownName(l.value(1), l.value(2))}};
    l.finish();
    state.insert(QStringLiteral("live"), live);

    QJsonValue next = QJsonValue::Null;
    const QString nextId = nextPresenter(hostId);
    QSqlQuery n = m_db.run(QStringLiteral("SELECT name, email FROM presenters WHERE id = ?"), {nextId});
    if (n.next())
        next = QJsonObject{{QStringLiteral("id"), nextId},
                           {QStringLiteral("name"), shownName(n.value(0), n.value(1))}};
    state.insert(QStringLiteral("next"), next);
    return state;
}

bool GuestLineup::setConnected(const QString& remoteId, bool connected)
{
    QSqlQuery q = m_db.run(QStringLiteral("UPDATE remotes SET connected = ? WHERE id = ? AND connected <> ?"),
                           {connected ? 1 : 0, remoteId, connected ? 1 : 0});
    return q.numRowsAffected() > 0;
}

void GuestLineup::forgetConnections()
{
    m_db.run(QStringLiteral("UPDATE remotes SET connected = 0 WHERE connected <> 0"));
}

QString GuestLineup::nextPresenter(qint64 hostId)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT p.id FROM presenters p JOIN events e ON e.id = p.event_id "
                                          "WHERE e.host_id = ? AND %1 AND p.status IN %2 ORDER BY p.position "
                                          "LIMIT 1")
                               .arg(kRunning, kQueued),
                           {hostId});
    return q.next() ? q.value(0).toString() : QString();
}

QString GuestLineup::livePresenter(qint64 hostId)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT l.presenter_id FROM live_acts l JOIN events e ON e.id = "
                                          "l.event_id WHERE e.host_id = ? AND %1")
                               .arg(kRunning),
                           {hostId});
    return q.next() ? q.value(0).toString() : QString();
}

bool GuestLineup::eventEnded(const QString& eventId)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT 1 FROM events WHERE id = ? AND status = 'ended'"), {eventId});
    return q.next();
}

} // namespace Zadizo
