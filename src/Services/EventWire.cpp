/*
 * Reads events from JSON in one pass over a JsonCursor, without building a document first.
 * readEventsReply walks the reply and hands the same cursor to read for each element, so both must
 * consume exactly the values they are given. Reading is all or nothing: one unreadable event makes
 * the whole list unreadable.
 */
#include "Services/EventWire.h"

#include "Services/JsonRead.h"

namespace Zadizo {

using namespace Qt::StringLiterals;
using JsonRead::Slot;

std::optional<EventWire> EventWire::read(JsonCursor& cursor)
{
    static constexpr std::array statuses{"draft"_L1, "live"_L1, "interrupted"_L1, "ended"_L1};
    EventWire event;
    // A slot keeps this initial state when its key never appears, which is how the check at the
    // end learns of a missing field. If a key is repeated, the slot holds the outcome of its last
    // occurrence.
    Slot id{}, name{}, status{}, audienceJoining{}, joinCode{}, joinUrl{};
    // Collects failures of the optional fields only. It never returns to true, so a later
    // duplicate cannot make up for an unreadable value.
    bool optionalsReadable = true;
    // Keys may come in any order. Each branch has to consume its value, and unknown keys are
    // skipped for the same reason, so that the cursor stands at the next member.
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) {
        if (JsonRead::is(key, "id"))
            id = JsonRead::text(cursor, event.id);
        else if (JsonRead::is(key, "name"))
            name = JsonRead::text(cursor, event.name);
        else if (JsonRead::is(key, "status"))
            status = JsonRead::enumeration(cursor, statuses, event.status);
        else if (JsonRead::is(key, "audienceJoining"))
            audienceJoining = JsonRead::boolean(cursor, event.audienceJoining);
        else if (JsonRead::is(key, "joinCode"))
            joinCode = JsonRead::text(cursor, event.joinCode);
        else if (JsonRead::is(key, "joinUrl"))
            joinUrl = JsonRead::text(cursor, event.joinUrl);
        else if (JsonRead::is(key, "launchedAt"))
            optionalsReadable &= JsonRead::optional(JsonRead::text(cursor, event.launchedAt));
        else if (JsonRead::is(key, "endedAt"))
            optionalsReadable &= JsonRead::optional(JsonRead::text(cursor, event.endedAt));
        else if (JsonRead::is(key, "endsBy"))
            optionalsReadable &= JsonRead::optional(JsonRead::text(cursor, event.endsBy));
        else if (JsonRead::is(key, "capAt"))
            optionalsReadable &= JsonRead::optional(JsonRead::text(cursor, event.capAt));
        else if (JsonRead::is(key, "sponsor"))
            optionalsReadable &= JsonRead::optional(JsonRead::text(cursor, event.sponsor));
        else
            cursor.skip();
    });
    using JsonRead::required;
    if (!object || !optionalsReadable || !required(id) || !required(name) || !required(status) ||
        !required(audienceJoining) || !required(joinCode) || !required(joinUrl))
        return std::nullopt;
    return event;
}

std::optional<QList<EventWire>> EventWire::readEventsReply(QByteArrayView body)
{
    JsonCursor cursor(body, true);
    std::optional<QList<EventWire>> events;
    bool readable = true;
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) {
        if (!JsonRead::is(key, "events")) {
            cursor.skip();
            return;
        }
        // Separates an empty list from a missing one: "events" with an empty array returns an
        // empty list, while a reply without the key returns nothing. A repeated key starts the
        // list afresh.
        events.emplace();
        if (cursor.peek() != JsonCursor::Kind::array) {
            // The value is consumed even though the reply has already failed, so that the walk
            // over the members can go on.
            cursor.skip();
            readable = false;
            return;
        }
        bool first = true;
        while (cursor.nextElement(first)) {
            auto event = EventWire::read(cursor);
            // With three elements of which the second is unreadable, two are appended, but the
            // flag makes the whole reply fail below.
            readable &= event.has_value();
            if (event)
                events->append(std::move(*event));
        }
    });
    if (!object || !cursor.finished() || !readable)
        return std::nullopt;
    return events;
}

// An absent optional hashes like an empty string. Two events differing only in that may collide,
// which a hash allows; equal events still get equal hashes. A field added here must also take part
// in equality, or equal events could hash differently.
size_t qHash(const EventWire& event, size_t seed)
{
    return qHashMulti(seed, event.id, event.name, int(event.status), event.audienceJoining, event.joinCode,
                      event.joinUrl, event.launchedAt.value_or(QString()), event.endedAt.value_or(QString()),
                      event.endsBy.value_or(QString()), event.capAt.value_or(QString()),
                      event.sponsor.value_or(QString()));
}

} // namespace Zadizo
