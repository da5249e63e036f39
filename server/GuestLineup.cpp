/*
 * Works out what people without an account may see of an event. Secrets are resolved by database
 * queries into a Seat, whose host id selects a Views object over the running lineup held in
 * memory, and whose own id then picks the guest's view from it. A presenter the running lineup
 * does not know is looked up in the database instead, while a phone has no such fallback. The one
 * statement here that writes is in forgetConnections().
 */
#include "GuestLineup.h"

#include "Secrets.h"

namespace Zadizo {

namespace {
// A whole condition that needs the events table under the alias e; it serves both as a selected
// column and in a WHERE.
const QString kRunning = QStringLiteral("e.status IN ('live', 'interrupted')");
// Has to name the same statuses as LineupState::queued(), or a presenter's place in line would
// differ between the running and the stored view.
const QString kQueued = QStringLiteral("('invited', 'joined', 'ready')");

// A missing value becomes an explicit null, so the key is still present in the reply.
QJsonValue textOrNull(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue timeOrNull(const std::optional<qint64>& v)
{
    return v ? QJsonValue(JsonReply::time(*v)) : QJsonValue(QJsonValue::Null);
}

// Keeps a NULL column apart from an empty string, which stays a value.
std::optional<QString> optionalText(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

// What a presenter is called where only one text fits.
QJsonValue shownName(const LineupState::Presenter& p)
{
    // The email stands in only when there is no name at all; an empty name is kept. With neither,
    // the result is null.
    return textOrNull(p.name ? p.name : p.email);
}
} // namespace

JsonReply GuestLineup::joinInfo(const QString& joinCode)
{
    // The code is matched in upper case, so one typed as "abcd" finds "ABCD".
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT e.name, e.audience_joining, %1, e.status FROM events e WHERE e.join_code = ?")
            .arg(kRunning),
        {joinCode.toUpper()});
    // Ended is tested before running, since an ended event is not running either and would get the
    // 404. When no row was found, isValid() is false and the next test answers.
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
    // The LEFT JOIN keeps a request that has no presenter; its link token is then NULL.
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

// Does not ask whether the event is running, so a presenter's page keeps its seat after the
// evening. The token is matched as stored: requestState() reads the same column back to build the
// link, which a digest would not allow.
std::optional<GuestLineup::Seat> GuestLineup::presenterByLink(const QString& linkToken)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT p.id, e.host_id, e.id FROM presenters p JOIN events e ON "
                                          "e.id = p.event_id WHERE p.link_token = ?"),
                           {linkToken});
    // An empty token gets no seat, whatever the query found.
    if (linkToken.isEmpty() || !q.next())
        return std::nullopt;
    return Seat{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString()};
}

// Gives a seat only while the event is live or interrupted. The phone's own status is not tested,
// so a seat alone does not mean the phone may use the controls.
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

void GuestLineup::forgetConnections()
{
    m_db.run(QStringLiteral("UPDATE remotes SET connected = 0 WHERE connected <> 0"));
}

// Takes the order of the list as the order of the line, as the count in Views::presenter() does.
QString GuestLineup::nextPresenter(qint64 hostId)
{
    if (const LineupState* s = m_lineup.state(hostId)) {
        for (const LineupState::Presenter& p : s->presenters) {
            if (LineupState::queued(p.status))
                return p.id;
        }
    }
    return {};
}

std::optional<QJsonObject> GuestLineup::storedPresenter(const QString& presenterId)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT p.name, p.email, p.status, p.position, p.event_id, e.name, "
                                          "e.status FROM presenters p JOIN events e ON e.id = p.event_id "
                                          "WHERE p.id = ?"),
                           {presenterId});
    if (!q.next())
        return std::nullopt;
    const std::optional<QString> name = optionalText(q.value(0));
    const std::optional<QString> email = optionalText(q.value(1));
    const qint64 position = q.value(3).toLongLong();
    const QString eventId = q.value(4).toString();
    // Carries the same keys as the running view, so a page reads both alike; running and onStage
    // are fixed at false.
    QJsonObject state{{QStringLiteral("type"), QStringLiteral("presenter.state")},
                      {QStringLiteral("presenterId"), presenterId},
                      {QStringLiteral("name"), textOrNull(name ? name : email)},
                      {QStringLiteral("status"), q.value(2).toString()},
                      {QStringLiteral("event"), q.value(5).toString()},
                      {QStringLiteral("eventStatus"), q.value(6).toString()},
                      {QStringLiteral("running"), false},
                      {QStringLiteral("onStage"), false}};
    // Ends the first SELECT before the next one runs; everything needed from it has been copied
    // out above.
    q.finish();
    // Counts rows instead of subtracting positions, so gaps do no harm: with queued presenters at
    // 2 and 5, the one at 7 has two ahead.
    QSqlQuery ahead = m_db.run(
        QStringLiteral("SELECT COUNT(*) FROM presenters WHERE event_id = ? AND status IN %1 AND position < ?")
            .arg(kQueued),
        {eventId, position});
    state.insert(QStringLiteral("ahead"), ahead.next() ? ahead.value(0).toInt() : 0);
    return state;
}

std::optional<QJsonObject> GuestLineup::Views::presenter(const QString& presenterId)
{
    // There may be no running state at all, or one that lacks this presenter; both lead to the
    // stored row.
    const LineupState::Presenter* p = m_state ? m_state->presenter(presenterId) : nullptr;
    if (!p)
        return m_guests->storedPresenter(presenterId);
    // Filled in one pass for all presenters and kept for this object's life. Each is entered
    // before being counted: for A queued, B not queued, C and D queued, the numbers ahead are 0,
    // 1, 1 and 2. The list holds at least the presenter just found, so the map cannot stay empty.
    if (m_ahead.isEmpty()) {
        int queued = 0;
        for (const LineupState::Presenter& other : m_state->presenters) {
            m_ahead.insert(other.id, queued);
            if (LineupState::queued(other.status))
                ++queued;
        }
    }
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("presenter.state")},
        {QStringLiteral("presenterId"), presenterId},
        {QStringLiteral("name"), shownName(*p)},
        {QStringLiteral("status"), p->status},
        {QStringLiteral("event"), m_state->event.name},
        {QStringLiteral("eventStatus"), m_state->event.status},
        {QStringLiteral("running"), true},
        {QStringLiteral("onStage"), m_state->live && m_state->live->presenterId == presenterId},
        {QStringLiteral("ahead"), m_ahead.value(presenterId)}};
}

std::optional<QJsonObject> GuestLineup::Views::remote(const QString& remoteId)
{
    const LineupState::Remote* r = m_state ? m_state->remote(remoteId) : nullptr;
    // Also the answer once the event no longer runs; GuestHub::update() then asks eventEnded()
    // which of the two it was.
    if (!r)
        return std::nullopt;
    QJsonValue live = QJsonValue::Null;
    if (m_state->live) {
        // If the act on stage is not in the list, its id is still sent, with a null name.
        const LineupState::Presenter* p = m_state->presenter(m_state->live->presenterId);
        live = QJsonObject{{QStringLiteral("presenterId"), m_state->live->presenterId},
                           {QStringLiteral("name"), p ? shownName(*p) : QJsonValue(QJsonValue::Null)}};
    }
    // Picks by the same rule as nextPresenter(), and stays null when nobody waits.
    QJsonValue next = QJsonValue::Null;
    for (const LineupState::Presenter& p : m_state->presenters) {
        if (LineupState::queued(p.status)) {
            next = QJsonObject{{QStringLiteral("id"), p.id}, {QStringLiteral("name"), shownName(p)}};
            break;
        }
    }
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("remote.state")},
        {QStringLiteral("label"), r->label},
        {QStringLiteral("code"), r->code},
        {QStringLiteral("status"), r->status},
        {QStringLiteral("eventStatus"), m_state->event.status},
        {QStringLiteral("event"), QJsonObject{{QStringLiteral("name"), m_state->event.name},
                                              {QStringLiteral("endsBy"), timeOrNull(m_state->event.endsBy)},
                                              {QStringLiteral("capAt"), timeOrNull(m_state->event.capAt)}}},
        {QStringLiteral("live"), live},
        {QStringLiteral("next"), next}};
}

// Empty also when there is no running event. Whoever compares an id with this must rule out an
// empty one first, or an empty stage would count as a match.
QString GuestLineup::livePresenter(qint64 hostId)
{
    const LineupState* s = m_lineup.state(hostId);
    return s && s->live ? s->live->presenterId : QString();
}

// Asks the database, because the lineup in memory covers running events only. An unknown id gives
// false, the same as an event that has not ended.
bool GuestLineup::eventEnded(const QString& eventId)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT 1 FROM events WHERE id = ? AND status = 'ended'"), {eventId});
    return q.next();
}

} // namespace Zadizo
