/*
 * Turns the bytes of one frame into a LineupSnapshot in a single pass of a JsonCursor.
 * LineupSnapshot::read walks the outer object and gives each key to a Reader, which hands the
 * value to the record's own read or to the list reader and notes how it went. Nothing is judged
 * until an object has been walked to its end, so its members may come in any order. The hashes at
 * the end cover the same fields as the records' equality.
 */
#include "Services/LineupSnapshot.h"

#include "Services/JsonRead.h"

namespace Zadizo {

using namespace Qt::StringLiterals;
using JsonRead::optional;
using JsonRead::required;
using JsonRead::Slot;

namespace {

// One list element that may fail to read: the failure is dropped with the element.
template<class T> struct Lenient
{
    // Empty when the element did not read as a T; the list loop tests this and goes on with the
    // next element.
    std::optional<T> value;
    static Lenient read(JsonCursor& cursor) { return {T::read(cursor)}; }
};

// Absent or null gives an empty list; a present value that is not an array fails the snapshot.
template<class T> Slot list(JsonCursor& cursor, QList<T>& out)
{
    // Clearing first makes a repeated key replace the earlier list instead of adding to it.
    out.clear();
    switch (cursor.peek()) {
    case JsonCursor::Kind::null:
        cursor.skip();
        return Slot::null;
    case JsonCursor::Kind::array:
        break;
    default:
        // The value is passed over even though the snapshot will fail, so that the walk of the
        // outer object can go on to the next key.
        cursor.skip();
        return Slot::wrong;
    }
    bool first = true;
    // Damaged elements leave no gap: of three presenters with an unreadable second one, the first
    // and third remain, in that order, and the slot still counts as a value.
    while (cursor.nextElement(first))
        if (auto item = Lenient<T>::read(cursor).value)
            out.append(std::move(*item));
    return Slot::value;
}

} // namespace

std::optional<LineupSnapshot::Presenter> LineupSnapshot::Presenter::read(JsonCursor& cursor)
{
    // The names stand in the order of the Status enumerators; a status added to one belongs at the
    // same place in the other.
    static constexpr std::array statuses{"invited"_L1, "joined"_L1, "ready"_L1, "presenting"_L1, "done"_L1};
    Presenter presenter;
    // Each slot starts as not seen and is set when its key turns up, which is how a missing member
    // is told from one of the wrong kind.
    Slot id{}, status{}, link{}, email{}, name{};
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) {
        if (JsonRead::is(key, "id"))
            id = JsonRead::text(cursor, presenter.id);
        else if (JsonRead::is(key, "email"))
            email = JsonRead::text(cursor, presenter.email);
        else if (JsonRead::is(key, "name"))
            name = JsonRead::text(cursor, presenter.name);
        else if (JsonRead::is(key, "status"))
            status = JsonRead::enumeration(cursor, statuses, presenter.status);
        else if (JsonRead::is(key, "link"))
            link = JsonRead::text(cursor, presenter.link);
        else
            cursor.skip();
    });
    // A presenter without email or name is kept, with those fields empty; an email or name of the
    // wrong kind loses the whole presenter, as does a status outside the list.
    if (!object || !required(id) || !required(status) || !required(link) || !optional(email) ||
        !optional(name))
        return std::nullopt;
    return presenter;
}

// Serves both the open and the dismissed requests, which share one form. The time stays text and
// is not checked here.
std::optional<LineupSnapshot::Request> LineupSnapshot::Request::read(JsonCursor& cursor)
{
    Request request;
    Slot id{}, name{}, requestedAt{}, askedAgain{};
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) {
        if (JsonRead::is(key, "id"))
            id = JsonRead::text(cursor, request.id);
        else if (JsonRead::is(key, "name"))
            name = JsonRead::text(cursor, request.name);
        else if (JsonRead::is(key, "requestedAt"))
            requestedAt = JsonRead::text(cursor, request.requestedAt);
        else if (JsonRead::is(key, "askedAgain"))
            askedAgain = JsonRead::boolean(cursor, request.askedAgain);
        else
            cursor.skip();
    });
    // askedAgain may be missing and then stays empty, which equality and hash keep apart from
    // false.
    if (!object || !required(id) || !required(name) || !required(requestedAt) || !optional(askedAgain))
        return std::nullopt;
    return request;
}

std::optional<LineupSnapshot::LivePitch> LineupSnapshot::LivePitch::read(JsonCursor& cursor)
{
    static constexpr std::array screens{"own"_L1, "connected"_L1, "lost"_L1};
    static constexpr std::array legs{"none"_L1, "up"_L1, "ended"_L1, "lost"_L1};
    // The leg a screen implies when the service sends none we can read.
    static constexpr std::array fallbackLegs{Leg::none, Leg::up, Leg::ended};
    // The fallback table is indexed by the number of the screen, so its entries must follow the
    // order of the Screen enumerators, and a new screen needs an entry of its own.
    LivePitch live;
    Slot presenterId{}, startedAt{}, screen{}, leg{};
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) {
        if (JsonRead::is(key, "presenterId"))
            presenterId = JsonRead::text(cursor, live.presenterId);
        else if (JsonRead::is(key, "startedAt"))
            startedAt = JsonRead::text(cursor, live.startedAt);
        else if (JsonRead::is(key, "screen"))
            screen = JsonRead::enumeration(cursor, screens, live.screen);
        else if (JsonRead::is(key, "leg"))
            leg = JsonRead::enumeration(cursor, legs, live.leg);
        else
            cursor.skip();
    });
    // The screen has to be known before the leg is settled, because the fallback below looks it
    // up; leg itself is not among the required members.
    if (!object || !required(presenterId) || !required(startedAt) || !required(screen))
        return std::nullopt;
    // Done after the walk, since leg may come before screen in the frame. A missing or unknown leg
    // with screen "connected" (index 1) becomes Leg::up, and with "lost" (index 2) Leg::ended, not
    // Leg::lost.
    if (!required(leg))
        live.leg = fallbackLegs[static_cast<std::size_t>(live.screen)];
    return live;
}

// Every member is required here, connected included: the default false in the struct never stands
// in for a missing one, and the remote is dropped instead.
std::optional<LineupSnapshot::Remote> LineupSnapshot::Remote::read(JsonCursor& cursor)
{
    static constexpr std::array statuses{"asked"_L1, "approved"_L1};
    Remote remote;
    Slot id{}, label{}, code{}, status{}, connected{};
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) {
        if (JsonRead::is(key, "id"))
            id = JsonRead::text(cursor, remote.id);
        else if (JsonRead::is(key, "label"))
            label = JsonRead::text(cursor, remote.label);
        else if (JsonRead::is(key, "code"))
            code = JsonRead::text(cursor, remote.code);
        else if (JsonRead::is(key, "status"))
            status = JsonRead::enumeration(cursor, statuses, remote.status);
        else if (JsonRead::is(key, "connected"))
            connected = JsonRead::boolean(cursor, remote.connected);
        else
            cursor.skip();
    });
    if (!object || !required(id) || !required(label) || !required(code) || !required(status) ||
        !required(connected))
        return std::nullopt;
    return remote;
}

// Must take exactly one value off the cursor for each key, known or not, because the caller's walk
// goes on from where this leaves it.
void LineupSnapshot::Reader::member(QByteArrayView key, JsonCursor& cursor)
{
    if (JsonRead::is(key, "event") || JsonRead::is(key, "live")) {
        const bool isEvent = JsonRead::is(key, "event");
        // Null is a valid answer meaning no event or no live act: it empties the field and does
        // not count as damage.
        if (cursor.peek() == JsonCursor::Kind::null) {
            cursor.skip();
            isEvent ? m_snapshot.event.reset() : m_snapshot.live.reset();
        } else if (isEvent) {
            m_snapshot.event = EventWire::read(cursor);
            // The flag only ever goes from true to false, so a readable or null repeat of the key
            // cannot make up for a damaged one.
            m_partsReadable &= m_snapshot.event.has_value();
        } else {
            m_snapshot.live = LivePitch::read(cursor);
            // A live act that fails to read fails the whole snapshot; otherwise it would look the
            // same as an empty stage.
            m_partsReadable &= m_snapshot.live.has_value();
        }
    } else if (JsonRead::is(key, "presenters")) {
        m_presenters = list(cursor, m_snapshot.presenters);
    } else if (JsonRead::is(key, "requests")) {
        m_requests = list(cursor, m_snapshot.requests);
    } else if (JsonRead::is(key, "dismissed")) {
        m_dismissed = list(cursor, m_snapshot.dismissed);
    } else if (JsonRead::is(key, "remotes")) {
        m_remotes = list(cursor, m_snapshot.remotes);
    } else {
        cursor.skip();
    }
}

// Call once, after the last member: the snapshot is moved out of the reader. An empty presenters
// array passes, a missing one does not, while the other three lists may be missing or null.
std::optional<LineupSnapshot> LineupSnapshot::Reader::finish()
{
    if (!m_partsReadable || !required(m_presenters) || !optional(m_requests) || !optional(m_dismissed) ||
        !optional(m_remotes))
        return std::nullopt;
    return std::move(m_snapshot);
}

std::optional<LineupSnapshot> LineupSnapshot::read(QByteArrayView json)
{
    JsonCursor cursor(json);
    Reader reader;
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) { reader.member(key, cursor); });
    // The second test refuses bytes that follow the closing brace, such as a second object.
    if (!object || !cursor.finished())
        return std::nullopt;
    return reader.finish();
}

size_t qHash(const LineupSnapshot::Presenter& presenter, size_t seed)
{
    // has_value is hashed beside the text because value_or makes a missing name and an empty one
    // look alike, while equality tells them apart. A field added to the struct should be added
    // here too.
    return qHashMulti(seed, presenter.id, presenter.email.value_or(QString()), presenter.email.has_value(),
                      presenter.name.value_or(QString()), presenter.name.has_value(), int(presenter.status),
                      presenter.link);
}

size_t qHash(const LineupSnapshot::Request& request, size_t seed)
{
    // Absent and false both give false from value_or; the second flag separates them.
    return qHashMulti(seed, request.id, request.name, request.requestedAt, request.askedAgain.value_or(false),
                      request.askedAgain.has_value());
}

size_t qHash(const LineupSnapshot::LivePitch& live, size_t seed)
{
    return qHashMulti(seed, live.presenterId, live.startedAt, int(live.screen), int(live.leg));
}

size_t qHash(const LineupSnapshot::Remote& remote, size_t seed)
{
    return qHashMulti(seed, remote.id, remote.label, remote.code, int(remote.status), remote.connected);
}

} // namespace Zadizo
