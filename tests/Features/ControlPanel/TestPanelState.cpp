/*
 * Feeds hand-built wire data and model values into PanelState::derive and compares the state that
 * comes out, or a query on it, with values spelled out in the tests. The path is the same
 * throughout: fill a PanelSources, derive with the fixed now, then check the fields. Time enters
 * as an argument, so results do not depend on the clock of the machine. Most tests walk a table of
 * rows and hand the row's name to QVERIFY2, so a failure tells which row broke.
 */
#include "Features/ControlPanel/PanelState.h"

#include <QTest>

using namespace Zadizo;

using Wire = LineupSnapshot;
using Feed = VenueStreamModel::Feed;
using WireLeg = Wire::LivePitch::Leg;
using Leg = ActState::Leg;

namespace {

// The two instants lie an hour apart on purpose. A start that was read from the wire comes out as
// seven, and one that was missing or unreadable comes out as now, so an expected value shows which
// path was taken.
const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-19T20:00:00.000Z"), Qt::ISODateWithMs);
const QDateTime seven = QDateTime::fromString(QStringLiteral("2026-12-19T19:00:00.000Z"), Qt::ISODateWithMs);

// Name, code and address are built from the id, so an expected value can be written down from the
// id alone: "1" gives "Night 1", "CODE1" and an address ending in "/1". The end and the cap stay
// unset until a test sets them.
EventWire wireEvent(const QString& id, EventWire::Status status)
{
    EventWire e;
    e.id = id;
    e.name = QStringLiteral("Night ") + id;
    e.status = status;
    e.audienceJoining = true;
    e.joinCode = QStringLiteral("CODE") + id;
    e.joinUrl = QStringLiteral("https://example.test/j/") + id;
    return e;
}

// The start stays text, as on the wire, so a test can pass one that does not parse. The default is
// the same instant as seven.
Wire::LivePitch pitch(WireLeg leg, const QString& startedAt = QStringLiteral("2026-12-19T19:00:00.000Z"))
{
    Wire::LivePitch l;
    l.presenterId = QStringLiteral("p1");
    l.startedAt = startedAt;
    l.leg = leg;
    return l;
}

// The last flag is true for every id except "m2". That gives launchOffersPhonesAndHost one phone
// whose flag is false, which shows that the flag is carried over and not filled in.
Wire::Remote remote(const QString& id, Wire::Remote::Status status)
{
    return {id, QStringLiteral("Phone ") + id, QStringLiteral("12") + id, status, id != QLatin1String("m2")};
}

// An unset name and an empty one are different inputs here, which the initials table relies on.
// The default id "p" matches no presenter in the derived lists, so such a person also serves as a
// stranger for avatarIndex.
Presenter person(std::optional<QString> name, std::optional<QString> email = std::nullopt,
                 Presenter::Status status = Presenter::Status::invited,
                 const QString& id = QStringLiteral("p"))
{
    return {id, std::move(name), std::move(email), status, std::nullopt, false};
}

} // namespace

class TestPanelState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventAndItsTimes();
    void whoIsOnStage();
    void presentersInThreeRuns();
    void launchOffersPhonesAndHost();
    void venueState();
    void queries();
    void initials();
};

// An event that is there still yields a state when it is only a draft, with the status ended. The
// end and the cap are read independently of each other, so one unreadable time leaves the other
// standing.
void TestPanelState::eventAndItsTimes()
{
    struct Row
    {
        const char* name;
        std::optional<EventWire> event;
        std::optional<EventState::Status> status;
        std::optional<QDateTime> endsBy;
        std::optional<QDateTime> capAt;
    };
    auto timed = wireEvent(QStringLiteral("1"), EventWire::Status::live);
    timed.endsBy = QStringLiteral("2026-12-19T22:00:00.000Z");
    timed.capAt = QStringLiteral("2026-12-20T02:00:00Z"); // no fraction: not read
    auto interrupted = wireEvent(QStringLiteral("1"), EventWire::Status::interrupted);
    interrupted.capAt = QStringLiteral("2026-12-20T02:00:00.000Z");
    // Expected times count from 19:00: three hours on is the 22:00 end, and seven hours on is the
    // 02:00 cap of the next day.
    const Row rows[] = {
        {"no event", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a draft reads as ended", wireEvent(QStringLiteral("1"), EventWire::Status::draft),
         EventState::Status::ended, std::nullopt, std::nullopt},
        {"running, the end read and an unreadable cap", timed, EventState::Status::live,
         seven.addSecs(3 * 3600), std::nullopt},
        {"interrupted with its cap", interrupted, EventState::Status::interrupted, std::nullopt,
         seven.addSecs(7 * 3600)},
        {"ended", wireEvent(QStringLiteral("1"), EventWire::Status::ended), EventState::Status::ended,
         std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        PanelSources in;
        in.event = row.event;
        const auto state = PanelState::derive(in, now);
        // This must come before the comparison below. QVERIFY2 returns from the test when it
        // fails, so *state.event is reached only when both sides hold a value.
        QVERIFY2(state.event.has_value() == row.status.has_value(), row.name);
        if (row.status) {
            const EventState expected{QStringLiteral("1"),
                                      QStringLiteral("Night 1"),
                                      *row.status,
                                      QStringLiteral("CODE1"),
                                      QStringLiteral("https://example.test/j/1"),
                                      true};
            QVERIFY2(*state.event == expected, row.name);
        }
        QVERIFY2(state.endsBy == row.endsBy, row.name);
        QVERIFY2(state.capAt == row.capAt, row.name);
    }
}

// Pins the order of precedence. The host on stage wins over a pitch recorded on the wire, and only
// without the host does the live pitch decide. The feed of the venue then matters for the leg: a
// stalled or lost picture turns up into lost, while off leaves it at up.
void TestPanelState::whoIsOnStage()
{
    // One minute before now, so that a kept start can be told both from the fallback to now and
    // from the start of the recorded pitch at seven.
    const QDateTime broughtUp = now.addSecs(-60);
    struct Row
    {
        const char* name;
        bool youOnStage;
        std::optional<QDateTime> youStartedAt;
        bool active;
        std::optional<Wire::LivePitch> live;
        Feed feed;
        std::optional<ActState> act;
    };
    // The host's label is set only while the capture is active, so the first host row expects
    // none. The legs none, ended and lost pass through as they are while the feed plays.
    const Row rows[] = {
        {"nobody", false, std::nullopt, false, std::nullopt, Feed::playing, std::nullopt},
        {"the host before the capture runs", true, broughtUp, false, std::nullopt, Feed::off,
         ActState::you(std::nullopt, broughtUp)},
        {"the host sharing, over a recorded pitch", true, broughtUp, true, pitch(WireLeg::up), Feed::playing,
         ActState::you(QStringLiteral("your screen"), broughtUp)},
        {"the host with no start kept: now", true, std::nullopt, true, std::nullopt, Feed::off,
         ActState::you(QStringLiteral("your screen"), now)},
        {"a start without fractions: now", false, std::nullopt, false,
         pitch(WireLeg::up, QStringLiteral("2026-12-19T19:00:00Z")), Feed::playing,
         ActState::presenter(QStringLiteral("p1"), now, Leg::up)},
        {"leg none", false, std::nullopt, false, pitch(WireLeg::none), Feed::playing,
         ActState::presenter(QStringLiteral("p1"), seven, Leg::none)},
        {"leg up, nothing painting yet", false, std::nullopt, false, pitch(WireLeg::up), Feed::off,
         ActState::presenter(QStringLiteral("p1"), seven, Leg::up)},
        {"leg up, playing", false, std::nullopt, false, pitch(WireLeg::up), Feed::playing,
         ActState::presenter(QStringLiteral("p1"), seven, Leg::up)},
        {"leg up, but the venue's picture is frozen", false, std::nullopt, false, pitch(WireLeg::up),
         Feed::stalled, ActState::presenter(QStringLiteral("p1"), seven, Leg::lost)},
        {"leg up, but the venue's picture is cut", false, std::nullopt, false, pitch(WireLeg::up), Feed::lost,
         ActState::presenter(QStringLiteral("p1"), seven, Leg::lost)},
        {"leg ended", false, std::nullopt, false, pitch(WireLeg::ended), Feed::playing,
         ActState::presenter(QStringLiteral("p1"), seven, Leg::ended)},
        {"leg lost", false, std::nullopt, false, pitch(WireLeg::lost), Feed::playing,
         ActState::presenter(QStringLiteral("p1"), seven, Leg::lost)},
    };
    for (const auto& row : rows) {
        PanelSources in;
        in.youOnStage = row.youOnStage;
        in.youStartedAt = row.youStartedAt;
        in.captureActive = row.active;
        in.livePitch = row.live;
        in.feed = row.feed;
        QVERIFY2(PanelState::derive(in, now).act == row.act, row.name);
    }
}

// The derived list is one run after another: the lineup, then the requests, then the dismissed,
// each in the order it arrived. Colours or positions that depend on avatarIndex therefore shift
// when an earlier run grows.
void TestPanelState::presentersInThreeRuns()
{
    using S = Presenter::Status;
    using WS = Wire::Presenter::Status;
    PanelSources in;
    // The first pair gives the list its element type, with the letter held as const char*, and the
    // plain braces after it convert to that type. The five statuses cover one presenter each, from
    // invited to done.
    for (const auto& [id, status] : {std::pair{"a", WS::invited},
                                     {"b", WS::joined},
                                     {"c", WS::ready},
                                     {"d", WS::presenting},
                                     {"e", WS::done}})
        in.presenters.append(
            {id, QStringLiteral("mail@") + id, std::nullopt, status, QStringLiteral("link-") + id});
    // The last field is optional on the wire and a plain flag in the result: unset for r1 becomes
    // false, true for r2 stays true.
    in.requests = {{"r1", "Grace", "2026-12-19T19:05:00.000Z", std::nullopt},
                   {"r2", "Alan", "2026-12-19T19:06:00.000Z", true}};
    in.dismissed = {{"x1", "Eve", "2026-12-19T19:07:00.000Z", false}};
    // The tests below index into this list: 3 is d, the one presenting, and 6 is r2, the seventh
    // person. Adding an entry in front of either means changing those numbers too.
    const QList<Presenter> expected = {
        {"a", std::nullopt, "mail@a", S::invited, "link-a", false},
        {"b", std::nullopt, "mail@b", S::joined, "link-b", false},
        {"c", std::nullopt, "mail@c", S::ready, "link-c", false},
        {"d", std::nullopt, "mail@d", S::presenting, "link-d", false},
        {"e", std::nullopt, "mail@e", S::done, "link-e", false},
        {"r1", "Grace", std::nullopt, S::requested, std::nullopt, false},
        {"r2", "Alan", std::nullopt, S::requested, std::nullopt, true},
        {"x1", "Eve", std::nullopt, S::dismissed, std::nullopt, false},
    };
    const auto state = PanelState::derive(in, now);
    QCOMPARE(state.presenters, expected);

    // Keeps the order of the list, so the comparisons below check order as well as membership.
    const auto ids = [](const QList<Presenter>& people) {
        QStringList result;
        for (const auto& p : people)
            result << p.id;
        return result;
    };
    // The one presenting is in none of the pool's lists.
    QCOMPARE(ids(state.queue()), QStringList({"a", "b", "c"}));
    QCOMPARE(ids(state.presented()), QStringList({"e"}));
    QCOMPARE(ids(state.requests()), QStringList({"r1", "r2"}));
    QCOMPARE(ids(state.dismissed()), QStringList({"x1"}));
    QCOMPARE(state.presenter(QStringLiteral("d")), expected[3]);
    QCOMPARE(state.presenter(QStringLiteral("zz")), std::nullopt);
    // The index is the position in the whole list and not in the person's own run: r2 is second
    // among the requests but gets 6. Somebody who is not listed, or nobody at all, falls back to
    // 0.
    QCOMPARE(state.avatarIndex(expected[6]), qsizetype(6));
    QCOMPARE(state.avatarIndex(person("Nobody")), qsizetype(0));
    QCOMPARE(state.avatarIndex(std::nullopt), qsizetype(0));
}

// Covers what the state holds while no event is set: the drafts and the last ended event on offer,
// the phones, the host's name and the step of the handover. The second half repeats it with input
// that must leave these empty.
void TestPanelState::launchOffersPhonesAndHost()
{
    using Status = EventWire::Status;
    PanelSources in;
    // Two drafts and two ended events with a live one between them. Both drafts are kept in order,
    // the live event shows up in neither place, and of the ended ones only the first is taken.
    in.events = {wireEvent("1", Status::ended), wireEvent("2", Status::draft), wireEvent("3", Status::live),
                 wireEvent("4", Status::ended), wireEvent("5", Status::draft)};
    // Both m2 and m3 ask, and only the first of them is put forward as asking. The approved m1 and
    // m4 become the phones, so m3 appears nowhere in this state.
    in.remotes = {remote("m1", Wire::Remote::Status::approved), remote("m2", Wire::Remote::Status::asked),
                  remote("m3", Wire::Remote::Status::asked), remote("m4", Wire::Remote::Status::approved)};
    // Blanks before the name and a doubled blank inside it must not yield an empty first word: the
    // host name is "Ada".
    in.auth = AuthModel::SignedIn{QStringLiteral("ada@example.test"), QStringLiteral("  Ada  Lovelace")};
    in.handover = HandoverModel::Preparing{};
    auto state = PanelState::derive(in, now);

    QCOMPARE(state.drafts,
             QList<PreparedEvent>({{"2", "Night 2", "Prepared"}, {"5", "Night 5", "Prepared"}}));
    // The first ended one as listed, not the latest.
    QVERIFY(state.lastEnded);
    QCOMPARE(state.lastEnded->id, QStringLiteral("1"));
    QCOMPARE(state.lastEnded->status, EventState::Status::ended);
    QVERIFY(state.offers());
    QCOMPARE(state.asking, RemotePhone({"m2", "Phone m2", "12m2", false}));
    QCOMPARE(state.phones,
             QList<RemotePhone>({{"m1", "Phone m1", "12m1", true}, {"m4", "Phone m4", "12m4", true}}));
    QCOMPARE(state.hostName, QStringLiteral("Ada"));
    QVERIFY(state.handover == HandoverModel::Step(HandoverModel::Preparing{}));

    in = PanelSources();
    // Neither a draft nor an ended event is listed, so there is nothing to offer even though the
    // list of events is not empty.
    in.events = {wireEvent("3", Status::live)};
    // A name made of blanks counts as no name, and the address is not used in its place.
    in.auth = AuthModel::SignedIn{QStringLiteral("ada@example.test"), QStringLiteral("   ")};
    state = PanelState::derive(in, now);
    QVERIFY(state.drafts.isEmpty() && !state.lastEnded && !state.offers());
    QVERIFY(!state.asking && state.phones.isEmpty());
    QCOMPARE(state.hostName, std::nullopt);
    // Signing in is still under way here, so there is no account to take a name from.
    in.auth = AuthModel::Authorizing{QStringLiteral("WXYZ")};
    QCOMPARE(PanelState::derive(in, now).hostName, std::nullopt);
}

// A chosen display counts only while it is listed. Otherwise the first listed one is reported as
// Detected, and with an empty list the result is None whatever was chosen.
void TestPanelState::venueState()
{
    const VenueModel::ExternalDisplay left{7, "Left"}, right{9, "Right"};
    // The same two displays as above in the form the state reports them, with equal ids and names.
    const VenueScreen l{7, "Left"}, r{9, "Right"};
    struct Row
    {
        const char* name;
        QList<VenueModel::ExternalDisplay> externals;
        std::optional<DisplayID> chosen;
        VenueState venue;
        bool connected;
    };
    // The id 3 belongs to neither display, so that row falls back to the left one, as if nothing
    // had been chosen. Several carries the whole list together with the chosen screen, and counts
    // as connected just as Connected does.
    const Row rows[] = {
        {"none listed", {}, std::nullopt, VenueState(VenueState::None{}), false},
        {"chosen but not listed", {}, 7, VenueState(VenueState::None{}), false},
        {"one listed, not chosen", {left}, std::nullopt, VenueState(VenueState::Detected{l}), false},
        {"two listed, the chosen one gone", {left, right}, 3, VenueState(VenueState::Detected{l}), false},
        {"one listed and chosen", {left}, 7, VenueState(VenueState::Connected{l}), true},
        {"two listed, one chosen", {left, right}, 9, VenueState(VenueState::Several{{l, r}, r}), true},
    };
    for (const auto& row : rows) {
        PanelSources in;
        in.externals = row.externals;
        in.venueDisplay = row.chosen;
        const auto derived = PanelState::derive(in, now).venue;
        QVERIFY2(derived == row.venue, row.name);
        QVERIFY2(derived.isConnected() == row.connected, row.name);
    }
}

// The handover takes over for every step except Closed, a failed one included. A phone that asks
// is enough by itself, which the last row shows with the step still Closed.
void TestPanelState::queries()
{
    struct Row
    {
        const char* name;
        HandoverModel::Step step;
        bool asking;
        bool handingOver;
    };
    const Row rows[] = {
        {"closed, nobody asking", HandoverModel::Closed{}, false, false},
        {"preparing", HandoverModel::Preparing{}, false, true},
        {"showing a code", HandoverModel::Scan{QStringLiteral("https://example.test/pair")}, false, true},
        {"failed", HandoverModel::Failed{}, false, true},
        {"closed while a phone asks", HandoverModel::Closed{}, true, true},
    };
    for (const auto& row : rows) {
        PanelSources in;
        in.handover = row.step;
        // Only the asking rows get a remote; the other rows leave the list empty, so the step
        // alone decides there.
        if (row.asking)
            in.remotes = {remote("m1", Wire::Remote::Status::asked)};
        QVERIFY2(PanelState::derive(in, now).handingOver() == row.handingOver, row.name);
    }
}

// At most the first two words of a name give one character each, with their case kept. The address
// is consulted only when the name is unset, gives a single character and is upper-cased. The
// question mark needs both to be unset, since an empty text yields empty initials.
void TestPanelState::initials()
{
    struct Row
    {
        const char* name;
        Presenter presenter;
        QString initials;
    };
    // A character here is what a reader sees as one, not a UTF-16 unit. The waving hand with its
    // skin tone takes four units and the flag takes four as well; cutting after the first unit
    // would leave half a surrogate pair.
    const Row rows[] = {
        {"three words", person("red blue green"), "rb"},
        {"leading blanks", person("  red"), "r"},
        {"one short word", person("Al"), "A"},
        {"letter case kept", person("ada Lovelace"), "aL"},
        {"empty name, the e-mail not consulted", person("", "bo@example.test"), ""},
        {"no name: the e-mail, upper-cased", person(std::nullopt, "bo@example.test"), "B"},
        {"empty e-mail", person(std::nullopt, ""), ""},
        {"neither", person(std::nullopt), "?"},
        {"combining marks stay with their letter", person(QString::fromUtf8("e\u0301mile zo\u0308e")),
         QString::fromUtf8("e\u0301z")},
        {"an emoji with a skin tone is one character", person(QString::fromUtf8("\U0001F44B\U0001F3FD wave")),
         QString::fromUtf8("\U0001F44B\U0001F3FDw")},
        {"a flag is one character",
         person(std::nullopt, QString::fromUtf8("\U0001F1EB\U0001F1F7@example.test")),
         QString::fromUtf8("\U0001F1EB\U0001F1F7")},
    };
    for (const auto& row : rows)
        QVERIFY2(row.presenter.initials() == row.initials, row.name);
}

// No application object is needed, as the tests work on plain values. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(TestPanelState)
#include "TestPanelState.moc"
