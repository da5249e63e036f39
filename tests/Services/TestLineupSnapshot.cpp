/*
 * Feeds JSON text to LineupSnapshot::read and EventWire::readEventsReply and compares the outcome
 * with values built by hand. Qt Test runs a slot once per row of its matching _data function, so
 * the cases live in tables and the slots stay short. An empty optional in the expected column
 * means the input must be refused as a whole. The event texts and night() serve both readers,
 * which differ in the key spelling they accept. The last test checks the equality these
 * comparisons rest on.
 */
#include "Services/LineupSnapshot.h"

#include <QTest>

using namespace Zadizo;
using Snapshot = LineupSnapshot;
using Presenter = LineupSnapshot::Presenter;
using Live = LineupSnapshot::LivePitch;

// Table columns store their values by meta type, so addColumn and QFETCH need these declarations;
// the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<LineupSnapshot>)
Q_DECLARE_METATYPE(std::optional<QList<EventWire>>)

namespace {

const QByteArray presenterP1 = R"({"id":"p1","status":"ready","link":"L1"})";
// The null sponsor here and the missing one in the snake case text must both read as the unset
// sponsor of night().
const QByteArray eventCamel = R"({"id":"e1","name":"Night","status":"live","audienceJoining":true,
    "joinCode":"ABCD","joinUrl":"https://j/ABCD","launchedAt":"2025-03-01T20:00:00.000Z","sponsor":null})";
const QByteArray eventSnake = R"({"id":"e1","name":"Night","status":"live","audience_joining":true,
    "join_code":"ABCD","join_url":"https://j/ABCD","launched_at":"2025-03-01T20:00:00.000Z"})";

// Has to match the event texts above field by field; change them together.
EventWire night()
{
    EventWire event;
    event.id = "e1";
    event.name = "Night";
    event.status = EventWire::Status::live;
    event.audienceJoining = true;
    event.joinCode = "ABCD";
    event.joinUrl = "https://j/ABCD";
    event.launchedAt = "2025-03-01T20:00:00.000Z";
    return event;
}

// Leaves email and name unset, so a row using this also proves that absent keys stay unset.
Presenter presenter(QString id, Presenter::Status status, QString link)
{
    Presenter p;
    p.id = std::move(id);
    p.status = status;
    p.link = std::move(link);
    return p;
}

// The other fields keep their defaults, so comparing with this also shows that nothing else was
// filled in.
Snapshot withPresenters(QList<Presenter> presenters)
{
    Snapshot snapshot;
    snapshot.presenters = std::move(presenters);
    return snapshot;
}

// The presenter id and start time repeat what the live rows send.
Snapshot withLive(Live::Screen screen, Live::Leg leg)
{
    Snapshot snapshot;
    snapshot.live = Live{"p1", "2025-03-01T20:05:00Z", screen, leg};
    return snapshot;
}

LineupSnapshot::Request request(QString id, std::optional<bool> askedAgain)
{
    return {id, "Ada", "2025-03-01T20:01:00Z", askedAgain};
}

LineupSnapshot::Remote remote(QString id)
{
    return {id, "Phone", "123", LineupSnapshot::Remote::Status::asked, true};
}

} // namespace

// Socket frames are read with keys exactly as written; a damaged list element goes, anything else fails the
// frame.
class TestLineupSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFrames_data();
    void readsFrames();
    void eventsReplyAcceptsBothKeyCases_data();
    void eventsReplyAcceptsBothKeyCases();
    void equalityCoversEveryField();
};

void TestLineupSnapshot::readsFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<std::optional<Snapshot>>("expected");
    const std::optional<Snapshot> unreadable;
    const auto p1 = presenter("p1", Presenter::Status::ready, "L1");
    // The prefix ends in a comma, so rest must hold at least one field, without the outer braces.
    const auto frame = [](const QByteArray& rest) { return R"({"type":"lineup.snapshot",)" + rest + "}"; };

    // Presenters is the one key a frame must have; with the others absent the result equals a
    // default snapshot.
    QTest::newRow("only an empty presenters list")
        << frame(R"("presenters":[])") << std::optional(Snapshot{});
    QTest::newRow("no presenters") << frame(R"("requests":[])") << unreadable;
    QTest::newRow("presenters null") << frame(R"("presenters":null)") << unreadable;
    QTest::newRow("presenters an object") << frame(R"("presenters":{})") << unreadable;
    // The QByteArray wrapper matters: streaming a bare literal into a row stores a QString, which
    // does not fit the column type.
    QTest::newRow("not an object") << QByteArray("[]") << unreadable;
    QTest::newRow("not JSON") << QByteArray("{\"presenters\":[") << unreadable;
    // Null counts as absent for these keys, whereas null presenters refuse the frame.
    QTest::newRow("requests null, event null, live null")
        << frame(R"("presenters":[],"requests":null,"event":null,"live":null)") << std::optional(Snapshot{});
    QTest::newRow("requests an object") << frame(R"("presenters":[],"requests":{})") << unreadable;
    QTest::newRow("requests a text") << frame(R"("presenters":[],"requests":"x")") << unreadable;
    QTest::newRow("dismissed a number") << frame(R"("presenters":[],"dismissed":1)") << unreadable;
    QTest::newRow("remotes false") << frame(R"("presenters":[],"remotes":false)") << unreadable;

    // Of seven elements p1 alone survives: p0 lacks a link, p2 has an unknown status, p3 a numeric
    // email, two are not objects and the last has a numeric id. A wrong kind in an optional field
    // is enough to lose the element.
    QTest::newRow("damaged presenters dropped")
        << frame(
               R"("presenters":[{"id":"p0","status":"ready"},)" + presenterP1 +
               R"(,{"id":"p2","status":"gone","link":"L2"},{"id":"p3","status":"ready","link":"L3","email":7},
                 "p4",null,{"id":5,"status":"ready","link":"L5"}])")
        << std::optional(withPresenters({p1}));
    // The unknown key "extra" is ignored and does not damage the presenter.
    QTest::newRow("presenter with email and name")
        << frame(
               R"("presenters":[{"id":"p1","email":"a@b","name":"Ada","status":"done","link":"L1","extra":1}])")
        << std::optional(withPresenters({Presenter{"p1", "a@b", "Ada", Presenter::Status::done, "L1"}}));
    // "Ready" matches no status, so the element is dropped and the frame still reads, with an
    // empty list.
    QTest::newRow("status letter case counts")
        << frame(R"("presenters":[{"id":"p1","status":"Ready","link":"L1"}])") << std::optional(Snapshot{});

    Snapshot remotes;
    remotes.remotes = {remote("r1"), remote("r2")};
    // Besides the null, r3 goes for the unknown status "held" and r4 for a code sent as a number,
    // which leaves r1 and r2.
    QTest::newRow("null remote dropped, order kept")
        << frame(R"("presenters":[],"remotes":[{"id":"r1","label":"Phone","code":"123","status":"asked",
                 "connected":true},null,{"id":"r2","label":"Phone","code":"123","status":"asked","connected":true},
                 {"id":"r3","label":"Phone","code":"123","status":"held","connected":true},
                 {"id":"r4","label":"Phone","code":123,"status":"asked","connected":true}])")
        << std::optional(remotes);

    Snapshot requests;
    // Absent (q2) and null (q3) askedAgain both read as unset, while the text "yes" loses q1. The
    // list also loses q5, which has no requestedAt.
    requests.requests = {request("q2", std::nullopt), request("q3", std::nullopt), request("q4", true)};
    // An explicit false must stay distinct from unset.
    requests.dismissed = {request("d1", false)};
    QTest::newRow("askedAgain of the wrong kind drops the request") << frame(R"("presenters":[],"requests":[
                 {"id":"q1","name":"Ada","requestedAt":"2025-03-01T20:01:00Z","askedAgain":"yes"},
                 {"id":"q2","name":"Ada","requestedAt":"2025-03-01T20:01:00Z"},
                 {"id":"q3","name":"Ada","requestedAt":"2025-03-01T20:01:00Z","askedAgain":null},
                 {"id":"q4","name":"Ada","requestedAt":"2025-03-01T20:01:00Z","askedAgain":true},
                 {"id":"q5","name":"Ada"}],
                 "dismissed":[{"id":"d1","name":"Ada","requestedAt":"2025-03-01T20:01:00Z","askedAgain":false}])")
                                                                    << std::optional(requests);

    // Supplies the two fields that stay the same, so a row spells out just screen and leg.
    const auto live = [&](const QByteArray& fields) {
        return frame(R"("presenters":[],"live":{"presenterId":"p1","startedAt":"2025-03-01T20:05:00Z",)" +
                     fields + "}");
    };
    using S = Live::Screen;
    using L = Live::Leg;
    // A leg that cannot be read does not fail the frame; it is derived from the screen instead:
    // connected gives up, lost gives ended, own gives none.
    QTest::newRow("unknown leg falls back: connected")
        << live(R"("screen":"connected","leg":"sideways")") << std::optional(withLive(S::connected, L::up));
    QTest::newRow("no leg: lost gives ended")
        << live(R"("screen":"lost")") << std::optional(withLive(S::lost, L::ended));
    QTest::newRow("leg null: own gives none")
        << live(R"("screen":"own","leg":null)") << std::optional(withLive(S::own, L::none));
    QTest::newRow("leg a number falls back")
        << live(R"("screen":"own","leg":3)") << std::optional(withLive(S::own, L::none));
    QTest::newRow("leg in another letter case falls back")
        << live(R"("screen":"connected","leg":"Lost")") << std::optional(withLive(S::connected, L::up));
    // The fallback for connected would be up, so getting lost proves the sent leg was used.
    QTest::newRow("known leg taken") << live(R"("screen":"connected","leg":"lost")")
                                     << std::optional(withLive(S::connected, L::lost));
    // Screen has no fallback, since the leg's own fallback depends on it.
    QTest::newRow("unknown screen") << live(R"("screen":"gone","leg":"up")") << unreadable;
    // Live is a single object, not a list element, so a missing field refuses the whole frame.
    QTest::newRow("live without startedAt")
        << frame(R"("presenters":[],"live":{"presenterId":"p1","screen":"own"})") << unreadable;

    Snapshot withEvent;
    withEvent.event = night();
    QTest::newRow("event in camel case")
        << frame(R"("presenters":[],"event":)" + eventCamel) << std::optional(withEvent);
    // The same event is accepted by readEventsReply below; a frame does not convert keys.
    QTest::newRow("event in snake case") << frame(R"("presenters":[],"event":)" + eventSnake) << unreadable;
    auto oddTime = withEvent;
    // launchedAt is carried as text and not parsed, so a word that is no time passes.
    oddTime.event->launchedAt = "soon";
    QTest::newRow("launchedAt any text")
        << frame(R"("presenters":[],"event":)" +
                 QByteArray(eventCamel).replace("2025-03-01T20:00:00.000Z", "soon"))
        << std::optional(oddTime);
    // The replaced part includes the quotes, which turns the value into a bare number. The text is
    // copied first because replace changes a QByteArray in place.
    QTest::newRow("launchedAt a number")
        << frame(R"("presenters":[],"event":)" +
                 QByteArray(eventCamel).replace("\"2025-03-01T20:00:00.000Z\"", "1740859200"))
        << unreadable;
    QTest::newRow("event status Live")
        << frame(R"("presenters":[],"event":)" + QByteArray(eventCamel).replace("\"live\"", "\"Live\""))
        << unreadable;
    QTest::newRow("event not an object") << frame(R"("presenters":[],"event":"e1")") << unreadable;
}

void TestLineupSnapshot::readsFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(std::optional<Snapshot>, expected);
    const auto read = LineupSnapshot::read(frame);
    // A failed QCOMPARE returns from the slot, so read is known to hold a value when it is
    // dereferenced below.
    QCOMPARE(read.has_value(), expected.has_value());
    if (expected)
        QVERIFY(*read == *expected);
}

void TestLineupSnapshot::eventsReplyAcceptsBothKeyCases_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<std::optional<QList<EventWire>>>("expected");
    const std::optional<QList<EventWire>> fails;

    QTest::newRow("camel case") << R"({"events":[)" + eventCamel + "]}" << std::optional(QList{night()});
    QTest::newRow("snake case") << R"({"events":[)" + eventSnake + "]}" << std::optional(QList{night()});
    // An empty list is a successful reply, not the empty optional of a failed one.
    QTest::newRow("empty") << QByteArray(R"({"events":[]})") << std::optional(QList<EventWire>{});
    // Stricter than the lists of a frame: e2 has just an id and a name, and the sound e1 is lost
    // with it.
    QTest::newRow("one malformed event fails all")
        << R"({"events":[)" + eventSnake + R"(,{"id":"e2","name":"x"}]})" << fails;
    QTest::newRow("no events key") << QByteArray(R"({"items":[]})") << fails;
    QTest::newRow("events not an array") << QByteArray(R"({"events":{}})") << fails;
}

void TestLineupSnapshot::eventsReplyAcceptsBothKeyCases()
{
    QFETCH(QByteArray, reply);
    QFETCH(std::optional<QList<EventWire>>, expected);
    QCOMPARE(EventWire::readEventsReply(reply), expected);
}

void TestLineupSnapshot::equalityCoversEveryField()
{
    auto a = night();
    auto b = night();
    QVERIFY(a == b);
    // Equal values must hash alike, or hashed containers would miss them.
    QCOMPARE(qHash(a), qHash(b));
    b.sponsor = "Acme";
    QVERIFY(a != b);

    auto one = presenter("p1", Presenter::Status::ready, "L1");
    auto other = one;
    // The two presenters now differ in an optional field alone.
    other.name = "Ada";
    QVERIFY(one != other);

    const auto p2 = presenter("p2", Presenter::Status::joined, "L2");
    // The order of presenters is part of the value.
    QVERIFY(withPresenters({one, p2}) != withPresenters({p2, one}));
    QVERIFY(withPresenters({one, p2}) == withPresenters({one, p2}));
}

// Runs under a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestLineupSnapshot)
#include "TestLineupSnapshot.moc"
