/*
 * Builds the host socket's JSON text from three layers of kept bytes: the whole frame, the event,
 * and each row. text() returns the kept frame if there is one; otherwise it fills whichever caches
 * are empty and joins the pieces. An empty cache is the only sign of a change, so code that alters
 * a written field must clear that row's json, or eventJson, and the frame as well. Links are part
 * of the kept bytes, so one state needs the same linkBase on every call.
 */
#include "LineupFrame.h"

#include "JsonText.h"

namespace Zadizo {

namespace {
void eventJson(QByteArray& out, const LineupState::Event& e, const QString& linkBase)
{
    JsonText::Object(out)
        .text("id", e.id)
        .text("name", e.name)
        .text("status", e.status)
        .boolean("audienceJoining", e.audienceJoining)
        .text("joinCode", e.joinCode)
        .text("joinUrl", linkBase + QStringLiteral("/j/") + e.joinCode)
        .time("launchedAt", e.launchedAt)
        .time("endedAt", e.endedAt)
        .time("endsBy", e.endsBy)
        .time("capAt", e.capAt)
        .text("sponsor", e.sponsor);
}

// `joined` and `position` are not written, so a change to those alone leaves these bytes correct;
// the queue order comes from the list.
const QByteArray& presenterJson(LineupState::Presenter& p, const QString& linkBase)
{
    if (p.json.isEmpty())
        JsonText::Object(p.json)
            .text("id", p.id)
            .text("email", p.email)
            .text("name", p.name)
            .text("status", p.status)
            .text("link", linkBase + QStringLiteral("/p/") + p.linkToken);
    return p.json;
}

const QByteArray& requestJson(LineupState::Request& r)
{
    if (r.json.isEmpty()) {
        JsonText::Object o(r.json);
        o.text("id", r.id).text("name", r.name).time("requestedAt", r.requestedAt);
        // Without a value the key is left out altogether, which a reader can tell apart from
        // false.
        if (r.askedAgain)
            o.boolean("askedAgain", *r.askedAgain);
    }
    return r.json;
}

const QByteArray& remoteJson(LineupState::Remote& r)
{
    if (r.json.isEmpty())
        JsonText::Object(r.json)
            .text("id", r.id)
            .text("label", r.label)
            .text("code", r.code)
            .text("status", r.status)
            .boolean("connected", r.connected);
    return r.json;
}

template<typename Row, typename Write> void listJson(QByteArray& out, QList<Row>& rows, Write write)
{
    out += '[';
    // Follows rows written, not rows visited: if the first row is skipped, the second still gets
    // no comma before it.
    bool first = true;
    for (Row& row : rows) {
        const QByteArray* json = write(row);
        if (!json)
            continue;
        if (!first)
            out += ',';
        first = false;
        out += *json;
    }
    out += ']';
}
} // namespace

const QString& LineupFrame::text(LineupState& s, const QString& linkBase)
{
    if (!s.frame.isEmpty())
        return s.frame;
    if (s.eventJson.isEmpty())
        eventJson(s.eventJson, s.event, linkBase);
    // Only a reservation, so a low guess costs a reallocation and nothing else. With 300 bytes of
    // event, one presenter kept at 180 bytes and one not yet written, it is 300 + 256 + 181 + 256
    // = 993.
    qsizetype size = s.eventJson.size() + 256;
    for (const LineupState::Presenter& p : s.presenters)
        size += p.json.isEmpty() ? 256 : p.json.size() + 1;
    size += (s.requests.size() + s.remotes.size()) * 128;

    QByteArray out;
    out.reserve(size);
    out += "{\"type\":\"lineup.snapshot\",\"event\":";
    out += s.eventJson;
    out += ",\"presenters\":";
    listJson(out, s.presenters, [&](LineupState::Presenter& p) { return &presenterJson(p, linkBase); });
    out += ",\"requests\":";
    // `open` picks the list and is not in the row's bytes, so a request that moves between the two
    // lists can keep them.
    listJson(out, s.requests, [](LineupState::Request& r) { return r.open ? &requestJson(r) : nullptr; });
    out += ",\"dismissed\":";
    listJson(out, s.requests, [](LineupState::Request& r) { return r.open ? nullptr : &requestJson(r); });
    out += ",\"remotes\":";
    listJson(out, s.remotes, [](LineupState::Remote& r) { return &remoteJson(r); });
    out += ",\"live\":";
    if (s.live)
        JsonText::Object(out)
            .text("presenterId", s.live->presenterId)
            .time("startedAt", s.live->startedAt)
            .text("screen", s.live->screen)
            .text("leg", s.live->leg);
    else
        out += "null";
    out += '}';
    s.frame = QString::fromUtf8(out);
    return s.frame;
}

const QString& LineupFrame::empty()
{
    // Has the same keys as text() writes, so a client reads one shape with or without an event.
    static const QString frame = QStringLiteral(
        "{\"type\":\"lineup.snapshot\",\"event\":null,\"presenters\":[],\"requests\":[],\"dismissed\":[],"
        "\"remotes\":[],\"live\":null}");
    return frame;
}

} // namespace Zadizo
