/*
 * Keeps the lineup of a host's running event in the database and, as a LineupState per host, in
 * memory. Changes go through a Command: a method checks failed(), then state(), edits both copies
 * and ends with commit(), which raises the event's revision. Reads such as frame() use the held
 * copy without comparing it with the database. review() closes that gap: it compares revisions and
 * stored facts, ends events that are due and answers the hosts whose lineup changed.
 */
#include "Lineup.h"

#include "EventRules.h"
#include "LineupFrame.h"
#include "Secrets.h"

#include <algorithm>

namespace Zadizo {

namespace {
// Upper case only, which is why askToPresent() converts the code it is given before comparing. I,
// L, O, 0 and 1 are absent; the remaining 31 characters give 31^6, about 887 million, codes of
// six.
const QString kJoinAlphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
// events() reads these columns by index, 0 to 9, so adding or moving one here means renumbering
// there.
const QString kEventColumns = QStringLiteral(
    "id, name, status, audience_joining, join_code, launched_at, ended_at, ends_by, cap_at, sponsor");
// The statuses in which an event counts as running. The text must begin with the column name,
// because joined queries write e.%1 to turn it into e.status IN (...).
const QString kRunning = QStringLiteral("status IN ('live', 'interrupted')");

// A null column becomes JSON null. Without the check toLongLong() would give 0, and the time would
// read as 1 January 1970.
QJsonValue timeOrNull(const QVariant& v)
{
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(JsonReply::time(v.toLongLong()));
}

QJsonValue textOrNull(const QVariant& v)
{
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
}

// Keeps a missing time apart from 0, so review() can pass it on as absent.
std::optional<qint64> optionalTime(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

JsonReply noEvent()
{
    return JsonReply::error(409, QStringLiteral("no_event"));
}

JsonReply unknown(const QString& what)
{
    // The kind of thing sought completes the reason: presenter gives unknown_presenter.
    return JsonReply::error(404, QStringLiteral("unknown_%1").arg(what));
}

JsonReply serverError()
{
    return JsonReply::error(500, QStringLiteral("server_error"));
}

// Trimmed text of 1 to kNameMax characters without control characters, or nothing.
std::optional<QString> nameField(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The length is taken after trimming and in UTF-16 units, so many emoji count as two.
    if (trimmed.isEmpty() || trimmed.size() > Lineup::kNameMax || !HostAccounts::plainText(trimmed))
        return std::nullopt;
    return trimmed;
}
} // namespace

// One change of a host's running event: a transaction, and the lineup as this instance holds it, read again
// from the database when another writer changed it since (on PostgreSQL the event's row stays locked until
// the end, so instances take turns). Changes go to memory and to the database together; a command that does
// not commit drops the copy in memory, which is read again on its next use.
class Lineup::Command
{
public:
    Command(Lineup& lineup, qint64 hostId) : m_lineup(lineup), m_db(lineup.m_db), m_hostId(hostId)
    {
        m_begun = m_db.begin();
        if (!m_begun)
            return;
        QSqlQuery q =
            m_db.run(QStringLiteral("SELECT id, revision FROM events WHERE host_id = ? AND %1 LIMIT 1%2")
                         .arg(kRunning, m_db.forUpdate()),
                     {hostId});
        // A failed query yields no row either, so it is told apart here. Otherwise a database
        // fault would be answered as if no event were running.
        if (!m_db.ok()) {
            m_failed = true;
            return;
        }
        if (!q.next()) {
            // Any copy still held is out of date, for instance because another instance ended the
            // event. The command itself stays usable with a null state, which launchNew() and
            // launch() rely on.
            m_lineup.forget(hostId);
            return;
        }
        const QString eventId = q.value(0).toString();
        const qint64 revision = q.value(1).toLongLong();
        // Releases the result before load() runs its own queries on the same database.
        q.finish();
        // The [] operator adds an empty entry for a host that is not held yet. That is why a
        // failed load has to forget the host again: shared() would find the entry and keep
        // answering null.
        std::shared_ptr<LineupState>& held = m_lineup.m_states[hostId];
        // The copy is current only if both the event and the revision match. If memory holds
        // revision 12 and the row says 14, the state is loaded whole, not patched.
        if (!held || held->event.id != eventId || held->revision != revision)
            held = LineupState::load(m_db, hostId, eventId, revision);
        m_state = held;
        if (!m_state) {
            m_lineup.forget(hostId);
            m_failed = true;
        }
    }
    ~Command()
    {
        // commit() clears m_begun, so this undoes only commands that were left before committing.
        if (m_begun)
            m_db.rollback();
        // Methods edit memory before they commit, so after a failure memory is ahead of the
        // database and has to be read again. A command that only looked keeps the copy.
        if (m_wrote && !m_committed)
            m_lineup.forget(m_hostId);
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // To be asked before state(): without a failure a null state means that no event is running,
    // after one it means nothing.
    bool failed() const { return !m_begun || m_failed; }
    LineupState* state() const { return m_state.get(); }
    Database& db() { return m_db; }

    // A write that belongs to this change; its failure fails the commit.
    QSqlQuery write(const QString& sql, std::initializer_list<QVariant> binds = {})
    {
        // Set by the call itself, whatever the statement touches. The frame text is made from the
        // state, so it goes with the first write and cannot be handed out stale.
        m_wrote = true;
        if (m_state)
            m_state->frame.clear();
        return m_db.run(sql, binds);
    }
    // Counts the change in the event's revision and commits; answers 200 or 500.
    JsonReply commit(QJsonObject body = {}, bool changed = true)
    {
        // With a state, the row and the copy both go from, say, 12 to 13, and other instances can
        // tell that theirs is old. Without one nothing is counted, so launchIn() raises the column
        // itself, and a join for an event that is not running leaves it alone.
        if (m_state && m_wrote) {
            write(QStringLiteral("UPDATE events SET revision = revision + 1 WHERE id = ?"),
                  {m_state->event.id});
            ++m_state->revision;
        }
        // Cleared first, so the destructor does not roll back a transaction that is already
        // finished. If the commit fails, m_committed stays false and the copy in memory is
        // dropped.
        m_begun = false;
        m_committed = m_db.commit();
        if (!m_committed)
            return serverError();
        // A command without a write reports no change even when asked to, as when movePresenter()
        // finds everyone already in place.
        return JsonReply::ok(std::move(body), changed && m_wrote);
    }
    // A change that is refused: nothing was written, so nothing is kept.
    JsonReply refuse(JsonReply reply)
    {
        if (m_wrote)
            return serverError();
        return reply;
    }

private:
    Lineup& m_lineup;
    Database& m_db;
    qint64 m_hostId;
    // Ownership is shared with m_states, so the state lives until this command ends even if the
    // host is forgotten meanwhile.
    std::shared_ptr<LineupState> m_state;
    bool m_begun = false;
    bool m_failed = false;
    bool m_wrote = false;
    bool m_committed = false;
};

QString Lineup::presenterLink(const QString& token) const
{
    return link(QStringLiteral("p"), token);
}

// Prefix p leads to a presenter's page, j to joining and r to a remote invite. The slashes are
// added here, so linkBase() has to come without one at its end.
QString Lineup::link(const QString& prefix, const QString& token) const
{
    return linkBase() + u'/' + prefix + u'/' + token;
}

// Answers a held copy without checking its revision, which keeps reads cheap. A change by another
// writer shows after the host's next Command or the next review(), which both compare revisions. A
// null answer is not stored, so the following call asks the database again.
std::shared_ptr<LineupState> Lineup::shared(qint64 hostId)
{
    const auto held = m_states.constFind(hostId);
    if (held != m_states.constEnd())
        return *held;
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT id, revision FROM events WHERE host_id = ? AND %1 LIMIT 1").arg(kRunning),
        {hostId});
    if (!q.next())
        return nullptr;
    const QString eventId = q.value(0).toString();
    const qint64 revision = q.value(1).toLongLong();
    q.finish();
    std::shared_ptr<LineupState> loaded = LineupState::load(m_db, hostId, eventId, revision);
    if (!loaded)
        return nullptr;
    m_states.insert(hostId, loaded);
    return loaded;
}

// The second value identifies the exact state: event abc at revision 12 gives abc@12. It moves on
// with every counted change and is empty when no event is running.
Lineup::Frame Lineup::frame(qint64 hostId)
{
    LineupState* s = state(hostId);
    if (!s)
        return {LineupFrame::empty(), {}};
    return {LineupFrame::text(*s, linkBase()), s->event.id + u'@' + QString::number(s->revision)};
}

// Lists the host's events straight from the database, whatever their status: running ones first,
// then drafts, then ended ones with the latest first. The keys are written in camel case here and
// renamed by snakeKeys().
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
        out.append(JsonReply::snakeKeys(QJsonObject{
            {QStringLiteral("id"), q.value(0).toString()},
            {QStringLiteral("name"), q.value(1).toString()},
            {QStringLiteral("status"), q.value(2).toString()},
            {QStringLiteral("audienceJoining"), q.value(3).toBool()},
            {QStringLiteral("joinCode"), q.value(4).toString()},
            {QStringLiteral("joinUrl"), link(QStringLiteral("j"), q.value(4).toString())},
            {QStringLiteral("launchedAt"), timeOrNull(q.value(5))},
            {QStringLiteral("endedAt"), timeOrNull(q.value(6))},
            {QStringLiteral("endsBy"), timeOrNull(q.value(7))},
            {QStringLiteral("capAt"), timeOrNull(q.value(8))},
            {QStringLiteral("sponsor"), textOrNull(q.value(9))},
        }));
    return out;
}

// Answers the new event's id, or an empty string after twenty failed inserts. The cause of a
// failure is not looked at, so any failure leads to another try with a fresh id and code.
QString Lineup::addDraft(qint64 hostId, const QString& name, qint64 now)
{
    // A join code may be taken already; another one is drawn, inside the caller's transaction if any.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString id = Secrets::id();
        if (m_db.attempt(QStringLiteral("INSERT INTO events (id, host_id, name, status, audience_joining, "
                                        "join_code, created_at) VALUES (?, ?, ?, 'draft', 1, ?, ?)"),
                         {id, hostId, name, Secrets::code(kJoinAlphabet, 6), now}))
            return id;
    }
    return {};
}

// Without a presence object there is nothing to ask and the stage counts as present, so events
// launch as live.
bool Lineup::hasStage(qint64 hostId, qint64 now)
{
    return !m_presence || m_presence->reconcile(hostId, now);
}

// Creates and launches in one transaction, so if a later step fails the draft is rolled back with
// it.
JsonReply Lineup::launchNew(qint64 hostId, const QString& name, bool audienceJoining, qint64 now)
{
    const std::optional<QString> trimmed = nameField(name);
    if (!trimmed)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("name"));
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    // A host has one running event at most. Lookups by host take the first row only, so a second
    // one would be hidden from them.
    if (c.state())
        return JsonReply::error(409, QStringLiteral("event_running"));
    const QString id = addDraft(hostId, *trimmed, now);
    if (id.isEmpty())
        return serverError();
    // addDraft() stores joining as open, so the host's choice is put over it before the launch.
    c.write(QStringLiteral("UPDATE events SET audience_joining = ? WHERE id = ?"),
            {audienceJoining ? 1 : 0, id});
    return launchIn(c, hostId, id, now);
}

// Takes a draft or an ended event. The row is sought by id and host together, so another host's
// event is answered as unknown.
JsonReply Lineup::launch(qint64 hostId, const QString& eventId, qint64 now)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT status FROM events WHERE id = ? AND host_id = ?"), {eventId, hostId});
    if (!q.next())
        return unknown(QStringLiteral("event"));
    const QString status = q.value(0).toString();
    q.finish();
    if (status != QLatin1String("draft") && status != QLatin1String("ended"))
        return JsonReply::error(409, QStringLiteral("event_running"));
    // The event asked for is not running, but another one of the same host may be.
    if (c.state())
        return JsonReply::error(409, QStringLiteral("event_running"));
    return launchIn(c, hostId, eventId, now);
}

JsonReply Lineup::launchIn(Command& c, qint64 hostId, const QString& eventId, qint64 now)
{
    // A relaunch keeps the lineup and the links; it starts a new evening with a fresh end time.
    const QString status = hasStage(hostId, now) ? QStringLiteral("live") : QStringLiteral("interrupted");
    // The callers made sure that nothing is running, so the command has no state and commit() does
    // not count this change; the revision is raised here. It goes on from the old number: an event
    // that ended at 7 comes back at 8, and the tags from frame() do not repeat.
    c.write(QStringLiteral("UPDATE events SET status = ?, launched_at = ?, ended_at = NULL, ends_by = ?, "
                           "cap_at = ?, revision = revision + 1 WHERE id = ?"),
            {status, now, now + kEventLengthMs, now + kEventCapMs, eventId});
    // Nothing was loaded for this event, so its next use reads the launched row together with the
    // new revision.
    forget(hostId);
    return c.commit();
}

// For changes to a presenter's own data: their cached JSON is stale as well as the frame. A change
// of order alone, as in movePresenter(), clears just the frame.
void Lineup::touchPresenter(LineupState& s, LineupState::Presenter& p)
{
    p.json.clear();
    s.frame.clear();
}

// Ends the live act inside the caller's command and leaves the commit to it, so that bringUp() can
// swap presenters in one transaction. Presenters are edited in place and the list keeps its
// length, so pointers into it stay valid.
void Lineup::finishLive(Command& c, LineupState& s)
{
    if (!s.live)
        return;
    for (LineupState::Presenter& p : s.presenters) {
        if (p.status == QLatin1String("presenting")) {
            c.write(QStringLiteral("UPDATE presenters SET status = 'done' WHERE id = ?"), {p.id});
            p.status = QStringLiteral("done");
            touchPresenter(s, p);
        }
    }
    c.write(QStringLiteral("DELETE FROM live_acts WHERE event_id = ?"), {s.event.id});
    s.live.reset();
}

// Changes the database only and drops the held state after the commit, since an ended event has no
// place in memory. The command still shares the state, so commit() can count the revision on it.
JsonReply Lineup::endEvent(qint64 hostId, qint64 now)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    const QString eventId = s->event.id;
    // Presenter rows and their links are kept, because launch() can bring the event back with the
    // same lineup.
    c.write(
        QStringLiteral("UPDATE presenters SET status = 'done' WHERE event_id = ? AND status = 'presenting'"),
        {eventId});
    c.write(QStringLiteral("DELETE FROM live_acts WHERE event_id = ?"), {eventId});
    // Phones hold the controls for one evening only.
    c.write(QStringLiteral("DELETE FROM remotes WHERE event_id = ?"), {eventId});
    c.write(QStringLiteral("DELETE FROM remote_invites WHERE event_id = ?"), {eventId});
    c.write(QStringLiteral("UPDATE events SET status = 'ended', ended_at = ? WHERE id = ?"), {now, eventId});
    const JsonReply r = c.commit();
    forget(hostId);
    return r;
}

// One past the highest position, not the number of presenters, because removals leave gaps: 1, 2
// and 4 give 5. An empty lineup gives 1.
qint64 Lineup::nextPosition(const LineupState& s) const
{
    qint64 top = 0;
    for (const LineupState::Presenter& p : s.presenters)
        top = std::max(top, p.position);
    return top + 1;
}

JsonReply Lineup::addPresenter(const Host& host, const QString& email)
{
    // Trimmed and checked before the command begins, so a malformed address costs no transaction.
    const QString address = email.trimmed();
    if (!HostAccounts::plausibleEmail(address))
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("email"));
    Command c(*this, host.id);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    // Compared without regard to case, so another spelling of the host's own address is refused
    // too. The search through the lineup below works the same way and passes over presenters who
    // were admitted without an address.
    if (address.compare(host.email, Qt::CaseInsensitive) == 0)
        return JsonReply::error(409, QStringLiteral("own_address"));
    for (const LineupState::Presenter& p : s->presenters) {
        if (p.email && p.email->compare(address, Qt::CaseInsensitive) == 0)
            return JsonReply::error(409, QStringLiteral("already_in_lineup"));
    }
    // The link token is stored as it is, so the presenter's link can be written again later.
    // Tokens of requests and remotes are stored as digests.
    LineupState::Presenter p{Secrets::id(), address,          std::nullopt,     QStringLiteral("invited"),
                             false,         Secrets::token(), nextPosition(*s), {}};
    c.write(QStringLiteral(
                "INSERT INTO presenters (id, event_id, email, name, status, link_token, position) VALUES "
                "(?, ?, ?, NULL, 'invited', ?, ?)"),
            {p.id, s->event.id, address, p.linkToken, p.position});
    // Moved only now, because the insert above still reads from p.
    s->presenters.append(std::move(p));
    return c.commit();
}

// Puts a queued presenter in front of another queued one, or at the end of the queue when `before`
// is absent. All checks come before the first edit, so a refusal leaves the list in memory as it
// was.
JsonReply Lineup::movePresenter(qint64 hostId, const QString& id, const std::optional<QString>& before)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    LineupState::Presenter* moving = s->presenter(id);
    LineupState::Presenter* anchor = before ? s->presenter(*before) : nullptr;
    if (!moving || (before && !anchor))
        return unknown(QStringLiteral("presenter"));
    if (!LineupState::queued(moving->status) || (anchor && !LineupState::queued(anchor->status)))
        return JsonReply::error(409, QStringLiteral("not_queued"));
    // Moving someone before themselves is no move. Without this return they would be taken out of
    // the list below, and the second search for the anchor would find nobody.
    if (before && *before == id)
        return JsonReply::ok({}, false);
    QList<LineupState::Presenter>& list = s->presenters;
    const qsizetype from = moving - list.data();
    LineupState::Presenter taken = list.takeAt(from);
    qsizetype at = list.size();
    if (before) {
        // Searched again, because takeAt() shifted the entries and the earlier pointer may be on
        // another presenter by now.
        at = s->presenter(*before) - list.data();
    } else {
        // The end of the queue: after the last queued presenter, so done ones keep their place.
        while (at > 0 && !LineupState::queued(list[at - 1].status))
            --at;
    }
    // With A and B queued and C done, moving A to the end leaves B and C, steps back over C from 2
    // to 1, and gives B, A, C.
    list.insert(at, std::move(taken));
    // Only the rows whose place changed are written.
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Places count from 1 without gaps, so a move also closes what removals left open: 1, 2
        // and 4 become 1, 2 and 3.
        if (list[i].position != i + 1) {
            list[i].position = i + 1;
            c.write(QStringLiteral("UPDATE presenters SET position = ? WHERE id = ?"), {i + 1, list[i].id});
        }
    }
    s->frame.clear();
    return c.commit();
}

// Gives a presenter who is done another turn, behind everyone else in the list.
JsonReply Lineup::requeuePresenter(qint64 hostId, const QString& id)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    LineupState::Presenter* p = s->presenter(id);
    if (!p)
        return unknown(QStringLiteral("presenter"));
    if (p->status != QLatin1String("done"))
        return JsonReply::error(409, QStringLiteral("not_done"));
    LineupState::Presenter moved = s->presenters.takeAt(p - s->presenters.data());
    // The joined flag outlasts the changes of status, so it decides what the presenter comes back
    // as.
    moved.status = moved.joined ? QStringLiteral("joined") : QStringLiteral("invited");
    // Asked after the presenter was taken out, so their old place does not count. From places 1, 2
    // and 3, the first gets 4 and the third gets 3 again.
    moved.position = nextPosition(*s);
    moved.json.clear();
    c.write(QStringLiteral("UPDATE presenters SET status = ?, position = ? WHERE id = ?"),
            {moved.status, moved.position, id});
    s->presenters.append(std::move(moved));
    return c.commit();
}

JsonReply Lineup::removePresenter(qint64 hostId, const QString& id)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    LineupState::Presenter* p = s->presenter(id);
    if (!p)
        return unknown(QStringLiteral("presenter"));
    // The live act names its presenter, so it must not outlast them. There is no need to mark them
    // done first, as their row goes too.
    if (s->live && s->live->presenterId == id) {
        c.write(QStringLiteral("DELETE FROM live_acts WHERE event_id = ?"), {s->event.id});
        s->live.reset();
    }
    c.write(QStringLiteral("DELETE FROM presenters WHERE id = ?"), {id});
    // The others keep their positions. The gap does no harm, since order is what counts and
    // nextPosition() looks at the highest.
    s->presenters.removeAt(p - s->presenters.data());
    return c.commit();
}

// Turns an audience request into a presenter with a name but no address. The request's row stays
// in the database with the new presenter's id, while the copy in memory leaves the list.
JsonReply Lineup::admitRequest(qint64 hostId, const QString& id)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    LineupState::Request* r = s->request(id);
    if (!r)
        return unknown(QStringLiteral("request"));
    // Who asked is already on the presenters' page, so they count as joined.
    LineupState::Presenter p{Secrets::id(), std::nullopt,     r->name,          QStringLiteral("joined"),
                             true,          Secrets::token(), nextPosition(*s), {}};
    c.write(QStringLiteral("UPDATE requests SET state = 'admitted', presenter_id = ? WHERE id = ?"),
            {p.id, id});
    c.write(QStringLiteral(
                "INSERT INTO presenters (id, event_id, email, name, status, joined, link_token, position) "
                "VALUES (?, ?, NULL, ?, 'joined', 1, ?, ?)"),
            {p.id, s->event.id, r->name, p.linkToken, p.position});
    // Removed only after the inserts, because r points into this list and its name is read above.
    s->requests.removeAt(r - s->requests.data());
    s->presenters.append(std::move(p));
    return c.commit();
}

JsonReply Lineup::dismissRequest(qint64 hostId, const QString& id)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    LineupState::Request* r = s->request(id);
    if (!r)
        return unknown(QStringLiteral("request"));
    if (!r->open)
        return JsonReply::error(409, QStringLiteral("not_open"));
    c.write(QStringLiteral("UPDATE requests SET state = 'dismissed' WHERE id = ?"), {id});
    // The request stays in the list, closed, so that askAgain() can find it there and open it
    // again.
    r->open = false;
    return c.commit();
}

// Whoever is presenting becomes done and the chosen presenter goes live in one transaction, so a
// failed change leaves the previous act in the database.
JsonReply Lineup::bringUp(qint64 hostId, const QString& presenterId, qint64 now)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    LineupState::Presenter* p = s->presenter(presenterId);
    if (!p)
        return unknown(QStringLiteral("presenter"));
    if (!LineupState::queued(p->status))
        return JsonReply::error(409, QStringLiteral("not_queued"));
    // Comes after the checks, because it already writes. The pointer p survives it, as no
    // presenter is added or removed.
    finishLive(c, *s);
    c.write(QStringLiteral("UPDATE presenters SET status = 'presenting' WHERE id = ?"), {presenterId});
    p->status = QStringLiteral("presenting");
    touchPresenter(*s, *p);
    // Until the presenter's call connects, the stage shows the venue's own screen.
    c.write(QStringLiteral("INSERT INTO live_acts (event_id, presenter_id, started_at, screen, leg) VALUES "
                           "(?, ?, ?, 'own', 'none')"),
            {s->event.id, presenterId, now});
    // Repeats the values of the inserted row, so the copy equals what load() would read at this
    // revision.
    s->live = LineupState::Live{presenterId, now, QStringLiteral("own"), QStringLiteral("none")};
    return c.commit();
}

// The current presenter becomes done and nobody follows by themselves; the next one needs
// bringUp().
JsonReply Lineup::endPitch(qint64 hostId)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    if (!s->live)
        return JsonReply::error(409, QStringLiteral("nobody_live"));
    finishLive(c, *s);
    return c.commit();
}

// The token leaves only in this reply, inside the link. The table holds its digest, which
// claimRemote() looks up. The insert goes through run() and not write(), which is how commit()
// knows to leave the revision alone.
JsonReply Lineup::mintRemoteInvite(qint64 hostId, qint64 now)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    const QString id = Secrets::id();
    const QString token = Secrets::token();
    const qint64 expires = now + kRemoteInviteMs;
    // Not part of the lineup: no revision and no frame.
    m_db.run(QStringLiteral(
                 "INSERT INTO remote_invites (id, event_id, token_hash, expires_at) VALUES (?, ?, ?, ?)"),
             {id, s->event.id, Secrets::digest(token), expires});
    return c.commit({{QStringLiteral("id"), id},
                     {QStringLiteral("url"), link(QStringLiteral("r"), token)},
                     {QStringLiteral("expires_at"), JsonReply::time(expires)}},
                    false);
}

// Lets a phone that asked take the controls, and sets the event's end in the same transaction.
JsonReply Lineup::approveRemote(qint64 hostId, const QString& id, qint64 endsBy, qint64 now)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    LineupState::Remote* r = s->remote(id);
    if (!r)
        return unknown(QStringLiteral("remote"));
    if (r->status != QLatin1String("asked"))
        return JsonReply::error(409, QStringLiteral("not_asked"));
    if (endsBy <= now)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("endsBy"));
    c.write(QStringLiteral("UPDATE remotes SET status = 'approved', approved_at = ? WHERE id = ?"),
            {now, id});
    r->status = QStringLiteral("approved");
    r->approvedAt = now;
    // Two cached texts are out of date after this method: the remote's here and, further down, the
    // event's, which carries the end time.
    r->json.clear();
    // The end time never goes past the cap.
    const qint64 ends = s->event.capAt ? std::min(endsBy, *s->event.capAt) : endsBy;
    // With the cap at 23:00, a wish for 23:30 is stored as 23:00. An event without a cap takes the
    // wish as it is.
    c.write(QStringLiteral("UPDATE events SET ends_by = ? WHERE id = ?"), {ends, s->event.id});
    s->event.endsBy = ends;
    s->eventJson.clear();
    return c.commit();
}

// Once the row is gone, hostOfApprovedRemote() no longer finds the phone's token, so this also
// takes back an approval.
JsonReply Lineup::removeRemote(qint64 hostId, const QString& id)
{
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    LineupState::Remote* r = s->remote(id);
    if (!r)
        return unknown(QStringLiteral("remote"));
    c.write(QStringLiteral("DELETE FROM remotes WHERE id = ?"), {id});
    s->remotes.removeAt(r - s->remotes.data());
    return c.commit();
}

JsonReply Lineup::extendEvent(qint64 hostId, qint64 minutes, qint64 now)
{
    // One minute to one day at a time, which also keeps the multiplication below far from
    // overflowing.
    if (minutes <= 0 || minutes > 24 * 60)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("minutes"));
    Command c(*this, hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    if (!s)
        return noEvent();
    // A missing time counts as now, so an event with neither an end nor a cap is answered with
    // at_cap.
    const qint64 endsBy = s->event.endsBy.value_or(now);
    const qint64 cap = s->event.capAt.value_or(now);
    if (endsBy >= cap)
        return JsonReply::error(409, QStringLiteral("at_cap"));
    // Counts from the planned end, or from now if that has passed. With the end at 22:00 and the
    // cap at 23:00, 30 minutes give 22:30 and 90 minutes give 23:00.
    const qint64 extended = std::min(std::max(endsBy, now) + minutes * 60 * 1000, cap);
    c.write(QStringLiteral("UPDATE events SET ends_by = ? WHERE id = ?"), {extended, s->event.id});
    s->event.endsBy = extended;
    s->eventJson.clear();
    return c.commit();
}

// A guest brings only the join code, so the host is looked up first. `hostId` is set as soon as
// the event is found, even if the request is refused afterwards, and is left alone before that.
JsonReply Lineup::askToPresent(const QString& joinCode, const QString& name, qint64 now, qint64* hostId)
{
    const std::optional<QString> trimmed = nameField(name);
    if (!trimmed)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("name"));
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT host_id FROM events WHERE join_code = ? AND %1").arg(kRunning),
                 {joinCode.toUpper()});
    if (!q.next())
        return unknown(QStringLiteral("event"));
    *hostId = q.value(0).toLongLong();
    q.finish();
    Command c(*this, *hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    // Checked a second time, because between the lookup and the start of the command the event may
    // have ended or given way to another.
    if (!s || s->event.joinCode != joinCode.toUpper())
        return unknown(QStringLiteral("event"));
    if (!s->event.audienceJoining)
        return JsonReply::error(409, QStringLiteral("joining_closed"));
    const QString id = Secrets::id();
    const QString token = Secrets::token();
    // The guest gets the token itself in the reply and needs it for askAgain(); only the digest is
    // stored.
    c.write(
        QStringLiteral("INSERT INTO requests (id, event_id, name, requested_at, state, token_hash) VALUES "
                       "(?, ?, ?, ?, 'open', ?)"),
        {id, s->event.id, *trimmed, now, Secrets::digest(token)});
    s->requests.append(LineupState::Request{id, *trimmed, now, std::nullopt, true, {}});
    return c.commit({{QStringLiteral("request_id"), id}, {QStringLiteral("token"), token}});
}

// Opens a dismissed request again. The guest is known only by the token, whose digest leads to the
// request and its host.
JsonReply Lineup::askAgain(const QString& requestToken, qint64 now, qint64* hostId)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT r.id, e.host_id FROM requests r JOIN events e ON e.id = "
                                          "r.event_id WHERE r.token_hash = ? AND e.%1")
                               .arg(kRunning),
                           {Secrets::digest(requestToken)});
    if (!q.next())
        return JsonReply::error(404, QStringLiteral("unknown_request"));
    const QString id = q.value(0).toString();
    *hostId = q.value(1).toLongLong();
    q.finish();
    Command c(*this, *hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    LineupState::Request* r = s ? s->request(id) : nullptr;
    // An admitted request has left the list, so it gets the same answer as one that is still open.
    if (!r || r->open)
        return JsonReply::error(409, QStringLiteral("not_dismissed"));
    if (!s->event.audienceJoining)
        return JsonReply::error(409, QStringLiteral("joining_closed"));
    c.write(
        QStringLiteral("UPDATE requests SET state = 'open', asked_again = 1, requested_at = ? WHERE id = ?"),
        {now, id});
    // Taken out and appended with a new time, so it stands behind requests that came in meanwhile,
    // in memory as well as by its stored time.
    LineupState::Request again = s->requests.takeAt(r - s->requests.data());
    again.open = true;
    again.askedAgain = true;
    again.requestedAt = now;
    again.json.clear();
    s->requests.append(std::move(again));
    return c.commit();
}

// Adds a phone as a remote that still waits for approval. The invite is read before the command
// begins, since it has to tell which host the command is for.
JsonReply Lineup::claimRemote(const QString& inviteToken, const QString& label, qint64 now, qint64* hostId)
{
    const std::optional<QString> trimmed = nameField(label);
    if (!trimmed)
        return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("label"));
    QSqlQuery q = m_db.run(QStringLiteral("SELECT i.id, i.event_id, i.expires_at, i.used, e.host_id FROM "
                                          "remote_invites i JOIN events e ON e.id = i.event_id WHERE "
                                          "i.token_hash = ? AND e.%1")
                               .arg(kRunning),
                           {Secrets::digest(inviteToken)});
    if (!q.next())
        return unknown(QStringLiteral("invite"));
    const QString inviteId = q.value(0).toString();
    const QString eventId = q.value(1).toString();
    // An invite that expires exactly now is already too old.
    const bool usable = q.value(2).toLongLong() > now && !q.value(3).toBool();
    *hostId = q.value(4).toLongLong();
    q.finish();
    if (!usable)
        return JsonReply::error(409, QStringLiteral("invite_used_or_expired"));
    Command c(*this, *hostId);
    if (c.failed())
        return serverError();
    LineupState* s = c.state();
    // An invite belongs to one event. If that event has ended since the lookup, or another has
    // taken its place, the invite is unknown.
    if (!s || s->event.id != eventId)
        return unknown(QStringLiteral("invite"));
    // Taken by the first claim only, also when two arrive together.
    QSqlQuery used =
        c.write(QStringLiteral("UPDATE remote_invites SET used = 1 WHERE id = ? AND used = 0"), {inviteId});
    if (used.numRowsAffected() != 1)
        return c.refuse(JsonReply::error(409, QStringLiteral("invite_used_or_expired")));
    const QString id = Secrets::id();
    const QString token = Secrets::token();
    // Four digits drawn at random and kept as text, so leading zeros stay.
    const QString code = Secrets::code(QStringLiteral("0123456789"), 4);
    c.write(QStringLiteral("INSERT INTO remotes (id, event_id, label, code, status, token_hash, created_at) "
                           "VALUES (?, ?, ?, ?, 'asked', ?, ?)"),
            {id, eventId, *trimmed, code, Secrets::digest(token), now});
    // Starts as asked, which gives no control yet: hostOfApprovedRemote() accepts approved rows
    // only.
    s->remotes.append(
        LineupState::Remote{id, *trimmed, code, QStringLiteral("asked"), false, std::nullopt, {}});
    return c.commit({{QStringLiteral("remote_id"), id},
                     {QStringLiteral("token"), token},
                     {QStringLiteral("code"), code}});
}

// Asks the database and not the copy in memory, so a removed remote or an ended event counts at
// once, whichever instance changed it. 0 means that there is no such host.
qint64 Lineup::hostOfApprovedRemote(const QString& remoteToken)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT e.host_id FROM remotes r JOIN events e ON e.id = r.event_id "
                                "WHERE r.token_hash = ? AND r.status = 'approved' AND e.%1")
                     .arg(kRunning),
                 {Secrets::digest(remoteToken)});
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Reads the held copy and loads it if needed. The presenter's status does not matter, so one who
// is done still belongs to the event.
bool Lineup::presenterInCurrentEvent(qint64 hostId, const QString& presenterId)
{
    LineupState* s = state(hostId);
    return s && s->presenter(presenterId);
}

// Answers whether the lineup shows something new, not whether anything was stored.
bool Lineup::markJoined(qint64 hostId, const QString& presenterId)
{
    Command c(*this, hostId);
    if (c.failed())
        return false;
    LineupState* s = c.state();
    LineupState::Presenter* p = s ? s->presenter(presenterId) : nullptr;
    if (!p) {
        // A page of an event that is not running: remembered for when it runs again.
        c.write(QStringLiteral("UPDATE presenters SET joined = 1, status = CASE WHEN status = 'invited' THEN "
                               "'joined' ELSE status END WHERE id = ?"),
                {presenterId});
        c.commit();
        return false;
    }
    // Repeated visits end here without a write, so they do not raise the revision.
    if (p->joined && p->status != QLatin1String("invited"))
        return false;
    // Only invited gives way to joined. A presenter brought up before joining stays presenting and
    // just gets the flag, so the answer is false, but requeuePresenter() later puts them back as
    // joined.
    const bool shows = p->status == QLatin1String("invited");
    c.write(QStringLiteral("UPDATE presenters SET joined = 1, status = ? WHERE id = ?"),
            {shows ? QStringLiteral("joined") : p->status, presenterId});
    p->joined = true;
    if (shows) {
        p->status = QStringLiteral("joined");
        touchPresenter(*s, *p);
    }
    return c.commit({}, shows).changed;
}

bool Lineup::markReady(qint64 hostId, const QString& presenterId, bool ready)
{
    Command c(*this, hostId);
    LineupState* s = c.failed() ? nullptr : c.state();
    LineupState::Presenter* p = s ? s->presenter(presenterId) : nullptr;
    if (!p)
        return false;
    // Ready can follow invited or joined. Taking it back leads to joined and not to invited, as
    // the presenter has evidently been there. Someone presenting or done is left alone.
    const bool moves = ready ? (p->status == QLatin1String("invited") || p->status == QLatin1String("joined"))
                             : p->status == QLatin1String("ready");
    if (!moves)
        return false;
    p->status = ready ? QStringLiteral("ready") : QStringLiteral("joined");
    p->joined = true;
    c.write(QStringLiteral("UPDATE presenters SET status = ?, joined = 1 WHERE id = ?"),
            {p->status, presenterId});
    touchPresenter(*s, *p);
    return c.commit().changed;
}

// Turns the presenter's reported state into the pair of values stored with the live act. An
// unknown word is refused before a transaction is opened.
bool Lineup::reportScreen(qint64 hostId, const QString& presenterId, const QString& state)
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
    Command c(*this, hostId);
    LineupState* s = c.failed() ? nullptr : c.state();
    // Reports about anyone but the live presenter are dropped, for they may arrive after the next
    // one was brought up. Repeats are dropped too, which saves a revision.
    if (!s || !s->live || s->live->presenterId != presenterId ||
        (s->live->screen == screen && s->live->leg == leg))
        return false;
    c.write(QStringLiteral("UPDATE live_acts SET screen = ?, leg = ? WHERE event_id = ?"),
            {screen, leg, s->event.id});
    s->live->screen = screen;
    s->live->leg = leg;
    return c.commit().changed;
}

bool Lineup::loseScreen(qint64 hostId, const QString& presenterId)
{
    Command c(*this, hostId);
    LineupState* s = c.failed() ? nullptr : c.state();
    // Acts only while the connection is up. If the presenter had already ended the sharing, the
    // venue's own screen stays and is not replaced by lost.
    if (!s || !s->live || s->live->presenterId != presenterId || s->live->leg != QLatin1String("up"))
        return false;
    c.write(QStringLiteral("UPDATE live_acts SET screen = 'lost', leg = 'lost' WHERE event_id = ?"),
            {s->event.id});
    s->live->screen = QStringLiteral("lost");
    s->live->leg = QStringLiteral("lost");
    return c.commit().changed;
}

bool Lineup::setPhoneConnected(qint64 hostId, const QString& remoteId, bool connected)
{
    Command c(*this, hostId);
    LineupState* s = c.failed() ? nullptr : c.state();
    LineupState::Remote* r = s ? s->remote(remoteId) : nullptr;
    // The same value again is no change, so it costs neither a write nor a revision.
    if (!r || r->connected == connected)
        return false;
    c.write(QStringLiteral("UPDATE remotes SET connected = ? WHERE id = ?"), {connected ? 1 : 0, remoteId});
    r->connected = connected;
    r->json.clear();
    return c.commit().changed;
}

// Brings the event's status in line with the stage: live when there is one, interrupted when there
// is none.
bool Lineup::followStage(qint64 hostId, qint64 now)
{
    Command c(*this, hostId);
    // Asked after the command has begun, so whatever reconcile() stores shares the transaction
    // with the status.
    const bool stage = hasStage(hostId, now);
    LineupState* s = c.failed() ? nullptr : c.state();
    const QString status = stage ? QStringLiteral("live") : QStringLiteral("interrupted");
    if (!s || s->event.status == status) {
        // Committed although the status stands, because leaving here without it would roll back
        // what reconcile() may have stored.
        c.commit({}, false);
        return false;
    }
    c.write(QStringLiteral("UPDATE events SET status = ? WHERE id = ?"), {status, s->event.id});
    s->event.status = status;
    s->eventJson.clear();
    return c.commit().changed;
}

// Reads all running events in one query and works through them in a fixed order: statuses that
// drifted, copies that are out of date, events that are due to end, and copies of hosts with
// nothing running. A changed host is listed once, however many of these apply.
QList<qint64> Lineup::review(qint64 now)
{
    struct Running
    {
        qint64 hostId;
        qint64 revision;
        EventRules::Facts facts;
    };
    QList<Running> running;
    // The columns are read by index below, so their order has to match the q.value() calls.
    QSqlQuery q = m_db.run(QStringLiteral(
        "SELECT e.host_id, e.revision, e.ends_by, h.away_since, h.stage_lost_at, h.off_power_since, "
        "(SELECT MIN(r.approved_at) FROM remotes r WHERE r.event_id = e.id AND r.status = 'approved'), "
        "(SELECT COUNT(*) FROM live_acts l WHERE l.event_id = e.id), e.status, h.stage, (SELECT COUNT(*) "
        "FROM "
        "host_connections c WHERE c.host_id = e.host_id) FROM events e JOIN hosts h ON h.id = e.host_id "
        "WHERE "
        "e.status IN ('live', 'interrupted')"));
    QList<qint64> drifted;
    while (q.next()) {
        running.append(Running{q.value(0).toLongLong(), q.value(1).toLongLong(),
                               EventRules::Facts{optionalTime(q.value(2)), q.value(7).toLongLong() > 0,
                                                 optionalTime(q.value(6)), optionalTime(q.value(3)),
                                                 optionalTime(q.value(4)), optionalTime(q.value(5))}});
        // A stage needs at least one connection, and a null h.stage counts as yes. One connection
        // with null makes a stage, one with 0 does not, and without connections there is none
        // whatever h.stage says.
        const bool stage = q.value(10).toLongLong() > 0 && (q.value(9).isNull() || q.value(9).toBool());
        if (stage != (q.value(8).toString() == QLatin1String("live")))
            drifted << running.last().hostId;
    }
    // The result is released before the loops below start their own transactions.
    q.finish();
    QList<qint64> changed;
    // A status that does not follow the stored facts (set by another writer, or from before a restart).
    for (qint64 hostId : drifted) {
        if (followStage(hostId, now))
            changed << hostId;
    }
    for (const Running& r : running) {
        const auto held = m_states.constFind(r.hostId);
        // A host that followStage() has just changed carries a newer revision than the query saw.
        // Its copy is current, so hosts already listed are passed over.
        if (held != m_states.constEnd() && (*held)->revision != r.revision && !changed.contains(r.hostId)) {
            forget(r.hostId);
            changed << r.hostId;
        }
        // Judged by the facts from the query above. The host is listed only if endEvent() answers
        // 200, so an end that could not be stored is tried again at the next review.
        if (EventRules::ending(r.facts, now) && endEvent(r.hostId, now).status == 200 &&
            !changed.contains(r.hostId))
            changed << r.hostId;
    }
    // A host whose event ended behind this instance's back.
    for (auto it = m_states.begin(); it != m_states.end();) {
        const qint64 host = it.key();
        // Events ended in the loop above are still in `running`, so their hosts are not taken for
        // strangers and listed a second time.
        if (std::none_of(running.cbegin(), running.cend(),
                         [&](const Running& r) { return r.hostId == host; })) {
            // Erasing makes the iterator invalid, so the loop goes on from the one erase() returns
            // and steps forward only in the other branch.
            it = m_states.erase(it);
            changed << host;
        } else {
            ++it;
        }
    }
    return changed;
}

} // namespace Zadizo
