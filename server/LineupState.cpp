/*
 * Reads one event's lineup from the database into memory and answers simple questions about it.
 * load() runs five queries in turn (event, presenters, requests, remotes, live act) and gives up
 * with null at the first failure, so a caller gets a whole lineup or none. The revision is stored
 * as the caller passed it and is not read here. The lookups by id return pointers into the lists,
 * through which callers can change rows in place.
 */
#include "LineupState.h"

#include <algorithm>

namespace Zadizo {

namespace {
// Keeps NULL apart from 0, which toLongLong() would return for both.
std::optional<qint64> optionalTime(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

// Keeps NULL apart from an empty text, which toString() would make alike.
std::optional<QString> optionalText(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}
} // namespace

std::unique_ptr<LineupState> LineupState::load(Database& db, qint64 hostId, const QString& eventId,
                                               qint64 revision)
{
    auto s = std::make_unique<LineupState>();
    s->hostId = hostId;
    s->revision = revision;
    QSqlQuery e = db.run(QStringLiteral("SELECT id, name, status, audience_joining, join_code, launched_at, "
                                        "ended_at, ends_by, cap_at, sponsor FROM events WHERE id = ?"),
                         {eventId});
    if (!db.ok() || !e.next())
        return nullptr;
    // Filled by position: the columns of the SELECT must stay in the order of the struct's fields.
    // The same holds for the rows below.
    s->event = Event{e.value(0).toString(),    e.value(1).toString(),    e.value(2).toString(),
                     e.value(3).toBool(),      e.value(4).toString(),    optionalTime(e.value(5)),
                     optionalTime(e.value(6)), optionalTime(e.value(7)), optionalTime(e.value(8)),
                     optionalText(e.value(9))};
    e.finish();

    QSqlQuery p = db.run(QStringLiteral("SELECT id, email, name, status, joined, link_token, position FROM "
                                        "presenters WHERE event_id = ? ORDER BY position"),
                         {eventId});
    // The trailing {} leaves the row's json empty, so the first frame writes it.
    while (p.next())
        s->presenters.append(Presenter{p.value(0).toString(),
                                       optionalText(p.value(1)),
                                       optionalText(p.value(2)),
                                       p.value(3).toString(),
                                       p.value(4).toBool(),
                                       p.value(5).toString(),
                                       p.value(6).toLongLong(),
                                       {}});
    // next() returns false both after the last row and on an error, so only this check tells a
    // short list from a complete one.
    if (!db.ok())
        return nullptr;
    p.finish();

    // Admitted requests are filtered out here. rowid settles ties, so two requests made in the
    // same millisecond keep a fixed order.
    QSqlQuery r =
        db.run(QStringLiteral("SELECT id, name, requested_at, asked_again, state FROM requests WHERE "
                              "event_id = ? AND state IN ('open', 'dismissed') ORDER BY "
                              "requested_at, rowid"),
               {eventId});
    while (r.next())
        s->requests.append(Request{r.value(0).toString(),
                                   r.value(1).toString(),
                                   r.value(2).toLongLong(),
                                   r.value(3).isNull() ? std::nullopt : std::optional(r.value(3).toBool()),
                                   r.value(4).toString() == QLatin1String("open"),
                                   {}});
    if (!db.ok())
        return nullptr;
    r.finish();

    QSqlQuery m = db.run(QStringLiteral("SELECT id, label, code, status, connected, approved_at FROM remotes "
                                        "WHERE event_id = ? ORDER BY created_at, rowid"),
                         {eventId});
    while (m.next())
        s->remotes.append(Remote{m.value(0).toString(),
                                 m.value(1).toString(),
                                 m.value(2).toString(),
                                 m.value(3).toString(),
                                 m.value(4).toBool(),
                                 optionalTime(m.value(5)),
                                 {}});
    if (!db.ok())
        return nullptr;
    m.finish();

    QSqlQuery l = db.run(
        QStringLiteral("SELECT presenter_id, started_at, screen, leg FROM live_acts WHERE event_id = ?"),
        {eventId});
    if (!db.ok())
        return nullptr;
    // No row is a normal result and leaves `live` without a value; a failed statement has already
    // returned above.
    if (l.next())
        s->live = Live{l.value(0).toString(), l.value(1).toLongLong(), l.value(2).toString(),
                       l.value(3).toString()};
    return s;
}

namespace {
// Searches from the front and returns null if no row has the id. The pointer goes into the list's
// own storage, so it must not be used after rows are added or removed.
template<typename Row> Row* byId(QList<Row>& rows, const QString& id)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == id; });
    return it == rows.end() ? nullptr : &*it;
}
} // namespace

LineupState::Presenter* LineupState::presenter(const QString& id)
{
    return byId(presenters, id);
}

// Finds dismissed requests as well as open ones; a caller that needs one kind must check `open`.
LineupState::Request* LineupState::request(const QString& id)
{
    return byId(requests, id);
}

LineupState::Remote* LineupState::remote(const QString& id)
{
    return byId(remotes, id);
}

// Looks at the status only: an approved phone counts even while it is not connected.
bool LineupState::phoneHoldsControls() const
{
    for (const Remote& r : remotes) {
        if (r.status == QLatin1String("approved"))
            return true;
    }
    return false;
}

// Compares exact text, so any status but these three, the empty one included, gives false.
bool LineupState::queued(const QString& presenterStatus)
{
    return presenterStatus == QLatin1String("invited") || presenterStatus == QLatin1String("joined") ||
           presenterStatus == QLatin1String("ready");
}

} // namespace Zadizo
