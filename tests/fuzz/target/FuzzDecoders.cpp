/*
 * Feeds arbitrary bytes to the decoders of service replies and socket frames, and traps when a
 * decoded value does not survive a round trip. What LineupSnapshot::read or
 * EventWire::readEventsReply accepts is encoded as JSON again and must decode to an equal value;
 * the remaining decoders just run on the same bytes, their results discarded. The encoding helpers
 * append to one shared QByteArray, and its last byte tells them whether a comma is due, so an
 * object's members must follow its opening brace directly.
 */
#include "Services/DeviceAuthService.h"
#include "Services/EventWire.h"
#include "Services/InviteRefusal.h"
#include "Services/LineupSnapshot.h"
#include "Services/RemoteInvite.h"
#include "Services/ReplyDecoder.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

using namespace Zadizo;

namespace {

// The wire form of what was read, written here because the app itself never encodes these records. Every
// UTF-16 unit outside printable ASCII goes as an escape, so that nothing is lost on the way back.
void text(QByteArray& out, const QString& s)
{
    out += '"';
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20 || u > 0x7e) {
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        } else {
            out += char(u);
        }
    }
    out += '"';
}

// An empty optional becomes null while an empty string becomes a pair of quotes, so the JSON keeps
// the two apart.
void text(QByteArray& out, const std::optional<QString>& s)
{
    if (s)
        text(out, *s);
    else
        out += "null";
}

// The enumerator's number is the index, so a table must hold the wire names in enumerator order,
// from zero and without gaps.
template<typename Enum, std::size_t N> void name(QByteArray& out, Enum value, const char* const (&names)[N])
{
    out += '"';
    out += names[std::size_t(value)];
    out += '"';
}

// One member of an object, the comma before it unless it comes first.
template<typename Value> void member(QByteArray& out, const char* key, const Value& value)
{
    // A brace as the last byte means the object is still empty. A string value cannot be mistaken
    // for one, since it ends in a quote.
    if (!out.endsWith('{'))
        out += ',';
    out += '"';
    out += key;
    out += "\":";
    if constexpr (std::is_same_v<Value, bool>)
        out += value ? "true" : "false";
    else if constexpr (std::is_same_v<Value, std::optional<bool>>)
        out += value ? (*value ? "true" : "false") : "null";
    else
        text(out, value);
}

template<typename Enum, std::size_t N>
void member(QByteArray& out, const char* key, Enum value, const char* const (&names)[N])
{
    // The comma is unconditional here, so an enum cannot be the first member of its object; the
    // callers write an id or another text member before it.
    out += QByteArray(",\"") + key + "\":";
    name(out, value, names);
}

// A field that EventWire reads and compares must be written here too, or the second read lacks it
// and the comparison traps.
void event(QByteArray& out, const EventWire& e)
{
    static const char* const statuses[] = {"draft", "live", "interrupted", "ended"};
    out += '{';
    member(out, "id", e.id);
    member(out, "name", e.name);
    member(out, "status", e.status, statuses);
    member(out, "audienceJoining", e.audienceJoining);
    member(out, "joinCode", e.joinCode);
    member(out, "joinUrl", e.joinUrl);
    member(out, "launchedAt", e.launchedAt);
    member(out, "endedAt", e.endedAt);
    member(out, "endsBy", e.endsBy);
    member(out, "capAt", e.capAt);
    member(out, "sponsor", e.sponsor);
    out += '}';
}

// The braces are written here, and write() fills them through the same buffer, which the callers'
// lambdas capture by reference.
template<typename T, typename Write> void list(QByteArray& out, const QList<T>& items, Write write)
{
    out += '[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        out += '{';
        write(items[i]);
        out += '}';
    }
    out += ']';
}

QByteArray encode(const LineupSnapshot& s)
{
    static const char* const presenterStatuses[] = {"invited", "joined", "ready", "presenting", "done"};
    static const char* const screens[] = {"own", "connected", "lost"};
    static const char* const legs[] = {"none", "up", "ended", "lost"};
    static const char* const remoteStatuses[] = {"asked", "approved"};
    QByteArray out = R"({"type":"lineup.snapshot","event":)";
    if (s.event)
        event(out, *s.event);
    else
        out += "null";
    out += R"(,"presenters":)";
    list(out, s.presenters, [&](const LineupSnapshot::Presenter& p) {
        member(out, "id", p.id);
        member(out, "email", p.email);
        member(out, "name", p.name);
        member(out, "status", p.status, presenterStatuses);
        member(out, "link", p.link);
    });
    const auto request = [&](const LineupSnapshot::Request& r) {
        member(out, "id", r.id);
        member(out, "name", r.name);
        member(out, "requestedAt", r.requestedAt);
        member(out, "askedAgain", r.askedAgain);
    };
    out += R"(,"requests":)";
    list(out, s.requests, request);
    out += R"(,"dismissed":)";
    list(out, s.dismissed, request);
    out += R"(,"remotes":)";
    list(out, s.remotes, [&](const LineupSnapshot::Remote& r) {
        member(out, "id", r.id);
        member(out, "label", r.label);
        member(out, "code", r.code);
        member(out, "status", r.status, remoteStatuses);
        member(out, "connected", r.connected);
    });
    out += R"(,"live":)";
    if (s.live) {
        out += '{';
        member(out, "presenterId", s.live->presenterId);
        member(out, "startedAt", s.live->startedAt);
        member(out, "screen", s.live->screen, screens);
        member(out, "leg", s.live->leg, legs);
        out += '}';
    } else {
        out += "null";
    }
    out += '}';
    return out;
}

// event() brings its own braces, which list() would double, hence the separate loop.
QByteArray encode(const QList<EventWire>& events)
{
    QByteArray out = R"({"events":[)";
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (i > 0)
            out += ',';
        event(out, events[i]);
    }
    out += "]}";
    return out;
}

} // namespace

// Every reader that takes bytes from the service: socket frames and HTTP reply bodies.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The size is passed along because the input has no terminating zero and may hold zero bytes
    // inside.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Whatever reads, written back and read again, reads the same: nothing is misread or dropped on the way.
    if (const auto snapshot = LineupSnapshot::read(bytes)) {
        const auto again = LineupSnapshot::read(encode(*snapshot));
        if (!again || !(*again == *snapshot))
            __builtin_trap();
    }
    if (const auto events = EventWire::readEventsReply(bytes)) {
        const auto again = EventWire::readEventsReply(encode(*events));
        if (!again || !(*again == *events))
            __builtin_trap();
    }
    (void)inviteRefusal(409, bytes);
    (void)DeviceAuthService::readPollReply(bytes);
    (void)RemoteInvite::read(bytes);
    (void)DeviceAuthService::readCode(bytes);
    (void)DeviceAuthService::readMe(bytes);
    (void)ReplyDecoder::camelCaseKey(QString::fromUtf8(bytes));
    // libFuzzer takes 0 as a normal run; -1 would keep the input out of the corpus.
    return 0;
}
