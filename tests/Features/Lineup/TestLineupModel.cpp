/*
 * Tests a LineupModel's connection loop, heartbeat, snapshot handling, events list and commands
 * without a network or real waiting. A Rig joins one model to a fake socket, fake commands and a
 * test clock; a test starts it with a bearer, delivers frames on the newest channel, moves the
 * clock and compares the model's fields with what the fakes recorded. The Rig's helpers settle the
 * queue before they return, while a direct call on the model leaves its posted work pending until
 * the test settles it. Table tests build a fresh Rig for each row, so that no row inherits state.
 */
#include "Core/TrackingScope.h"
#include "Features/Lineup/LineupModel.h"
#include "LineupFakes.h"
#include "TestClock.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

using Presenter = LineupSnapshot::Presenter;
using LivePitch = LineupSnapshot::LivePitch;
using Remote = LineupSnapshot::Remote;
using Request = LineupSnapshot::Request;

namespace {

Presenter presenter(const QString& id, const QString& name = QStringLiteral("Ada"))
{
    Presenter p;
    p.id = id;
    p.name = name;
    p.status = Presenter::Status::ready;
    // The other fields depend only on the arguments, so two presenters built alike compare equal.
    p.link = QStringLiteral("https://example.test/p/") + id;
    return p;
}

EventWire anEvent(const QString& id, std::optional<QString> launchedAt = std::nullopt)
{
    EventWire e;
    e.id = id;
    e.name = QStringLiteral("Demo night");
    // The status follows from the launch time, so a built event is live exactly when it has one.
    e.status = launchedAt ? EventWire::Status::live : EventWire::Status::draft;
    e.joinCode = QStringLiteral("ABCD");
    e.joinUrl = QStringLiteral("https://example.test/j/ABCD");
    e.launchedAt = std::move(launchedAt);
    return e;
}

LivePitch live(const QString& presenterId, LivePitch::Screen screen = LivePitch::Screen::own)
{
    LivePitch l;
    l.presenterId = presenterId;
    // The start is fixed, so two calls with the same presenter describe the same act. Tests that
    // need a new act by the same presenter change this field.
    l.startedAt = QStringLiteral("2026-12-19T19:00:00.000Z");
    l.screen = screen;
    // A connected screen comes with a leg that is up, and the host's default screen with none.
    l.leg = screen == LivePitch::Screen::connected ? LivePitch::Leg::up : LivePitch::Leg::none;
    return l;
}

Remote remote(const QString& id, Remote::Status status)
{
    Remote r;
    r.id = id;
    r.label = QStringLiteral("Phone");
    r.code = QStringLiteral("123");
    r.status = status;
    // Connected whatever the status, so the tests that use it vary the status alone.
    r.connected = true;
    return r;
}

Request request(const QString& id)
{
    Request r;
    r.id = id;
    r.name = QStringLiteral("Grace");
    r.requestedAt = QStringLiteral("2026-12-19T19:05:00.000Z");
    return r;
}

LineupSnapshot lineup(std::optional<EventWire> ev, QList<Presenter> people = {},
                      std::optional<LivePitch> act = std::nullopt)
{
    // Requests, dismissed requests and remotes are left as they are by default; a test that needs
    // them fills them in afterwards.
    LineupSnapshot s;
    s.event = std::move(ev);
    s.presenters = std::move(people);
    s.live = std::move(act);
    return s;
}

HostFrame frame(LineupSnapshot snapshot)
{
    // This helper and the next two wrap the three kinds of frame these tests send: a snapshot, a
    // signal and a show-join.
    return HostFrame{std::move(snapshot)};
}

HostFrame signalFrame(const QString& text)
{
    return HostFrame{HostFrame::Signal{text}};
}

HostFrame showJoinFrame()
{
    return HostFrame{HostFrame::ShowJoin{}};
}

// One model on the test clock with a fake socket and a fake lineup API.
struct Rig
{
    // Declared first because the socket and the model are built with it, and so destroyed last.
    TestClock clock;
    std::shared_ptr<FakeSocket> socket = std::make_shared<FakeSocket>(clock);
    std::shared_ptr<FakeCommands> api = std::make_shared<FakeCommands>();
    std::unique_ptr<LineupModel> model = std::make_unique<LineupModel>(socket, api, clock);

    ~Rig()
    {
        // The model goes before the held replies are released, so whatever those replies wake
        // finds it already gone. The channels and the service survive this, as the Rig shares
        // their ownership.
        model.reset();
        api->releaseAll();
        TestClock::settle();
    }

    FakeChannel& start(const QString& bearer = QStringLiteral("t1"))
    {
        model->start(bearer);
        TestClock::settle();
        // The model must have dialed by now. The reference stays valid after later dials, since
        // the socket keeps each channel by shared pointer and a growing list moves only the
        // pointers.
        return socket->last();
    }
    void deliver(HostFrame f)
    {
        // Goes to the newest channel; a test that wants to reach an older one has to keep its
        // reference.
        socket->last().push(std::move(f));
        TestClock::settle();
    }
    // Runs an awaitable operation of the model to its end.
    template<class T> T await(Task<T> task)
    {
        std::optional<T> out;
        // The task is moved into the lambda and its result written to `out`, which a plain
        // function can then read without being a coroutine.
        spawn([&out, task = std::move(task)]() mutable -> Task<> { out = co_await std::move(task); });
        TestClock::settle();
        // The task must finish within the settle. One that waits for the clock or for a held reply
        // would leave `out` empty here.
        return *out;
    }
};

// Counts the notices any public field of the model gives while `change` runs.
template<class F> int noticesDuring(LineupModel& m, F change)
{
    int notices = 0;
    TrackingScope scope([&] { ++notices; });
    // Only what is read in here is watched, so a new public field has to be added to this list to
    // be covered.
    scope.read([&] {
        (void)m.state();
        (void)m.event();
        (void)m.presenters();
        (void)m.requests();
        (void)m.dismissed();
        (void)m.livePitch();
        (void)m.remotes();
        (void)m.events();
        (void)m.lastActivity();
        (void)m.youOnStage();
    });
    // Runs outside the read, so that fields it looks at itself add nothing to the watched set.
    change();
    return notices;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the one it is named after.
class TestLineupModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startActsOnlyWhileIdle();
    void startThenStopBeforeTheLoopRunsNeverDials();
    void backoffGrowsToTenAndAnyFrameResetsIt_data();
    void backoffGrowsToTenAndAnyFrameResetsIt();
    void heartbeatBeginsWithEachConnectionsFirstSnapshot();
    void heartbeatWaitsThirtySecondsFromEachSendsEnd_data();
    void heartbeatWaitsThirtySecondsFromEachSendsEnd();
    void stopDuringTheBackoffEndsTheLoop();
    void stopClearsTheSession();
    void oldLoopLeavesTheNewHeartbeatAlone();
    void applyDerivesActivityLiveAndStageTurn();
    void launchChangeReportsTheStage();
    void identicalSnapshotNotifiesNobody();
    void eventsRefreshRule();
    void staleEventsReplyIsDropped();
    void idleAndHandedOver();
    void chainedCommandsReachTheServiceWithTheirArguments();
    void chainKeepsOrderAndTokenAcrossStop();
    void unchainedCommandsGoOutAtOnce();
    void yourOwnScreenOutlastsSnapshotsOfTheActItEnds();
    void invitationOutcomes();
};

void TestLineupModel::startActsOnlyWhileIdle()
{
    Rig rig;
    rig.model->start(QStringLiteral("t1"));
    // The later tokens are offered in turn while the model is connecting, live and reconnecting.
    // None of them may be taken up.
    rig.model->start(QStringLiteral("t2"));
    QCOMPARE(rig.model->state(), LineupModel::State::Connecting);
    TestClock::settle();
    // A signal is enough to make the connection live; it need not be a snapshot.
    rig.deliver(signalFrame(QStringLiteral("{}")));
    QCOMPARE(rig.model->state(), LineupModel::State::Live);
    rig.model->start(QStringLiteral("t3"));
    rig.socket->last().end();
    TestClock::settle();
    QCOMPARE(rig.model->state(), LineupModel::State::Reconnecting);
    rig.model->start(QStringLiteral("t4"));
    rig.clock.advance(2s);
    // The second dial is the loop's own, after its first wait of 2 seconds, and it still carries
    // the first token.
    QCOMPARE(rig.socket->bearers, QStringList({"t1", "t1"}));
    // Dialing again does not end the reconnecting state; that takes a frame on the new channel,
    // and none has come.
    QCOMPARE(rig.model->state(), LineupModel::State::Reconnecting);
}

void TestLineupModel::startThenStopBeforeTheLoopRunsNeverDials()
{
    Rig rig;
    rig.model->start(QStringLiteral("t1"));
    // No settle lies between the two calls, so the loop has not had its turn yet. The start only
    // schedules the dial, and the stop has to cancel it.
    rig.model->stop();
    // Far longer than the longest back-off of 10 seconds, so a dial that was merely late would
    // show.
    rig.clock.advance(60s);
    QVERIFY(rig.socket->channels.empty());
    QCOMPARE(rig.model->state(), LineupModel::State::Idle);
}

void TestLineupModel::backoffGrowsToTenAndAnyFrameResetsIt_data()
{
    QTest::addColumn<int>("kind");
    // The number is an index into the `frames` array of the test, so both orders must match.
    QTest::newRow("snapshot") << 0;
    QTest::newRow("signal") << 1;
    QTest::newRow("show-join") << 2;
}

void TestLineupModel::backoffGrowsToTenAndAnyFrameResetsIt()
{
    QFETCH(int, kind);
    Rig rig;
    rig.start();
    for (int loss = 0; loss < 6; ++loss) {
        rig.socket->last().end();
        TestClock::settle();
        // end() does not mark the channel closed, so this shows that the model closes a connection
        // the peer has left.
        QVERIFY(rig.socket->last().closed());
        QCOMPARE(rig.model->state(), LineupModel::State::Reconnecting);
        // Jumps to the next timer, which here is the end of the back-off, so the loop measures the
        // waits without assuming them.
        rig.clock.advanceToNext();
    }
    std::vector<Clock::Duration> waits;
    // The clock stands still except during the jumps, so the gap between two dials is exactly the
    // wait. Seven dials give six gaps.
    for (std::size_t i = 1; i < rig.socket->dialedAt.size(); ++i)
        waits.push_back(rig.socket->dialedAt[i] - rig.socket->dialedAt[i - 1]);
    // Each loss without a frame in between doubles the wait: 2, 4, 8, and then 10 where doubling
    // would give 16.
    QCOMPARE(waits, (std::vector<Clock::Duration>{2s, 4s, 8s, 10s, 10s, 10s}));

    const HostFrame frames[] = {frame(lineup(std::nullopt)),
                                signalFrame(QStringLiteral("{\"type\":\"ice\"}")), showJoinFrame()};
    // Arrives on the seventh channel, the first one in this test to receive anything.
    rig.deliver(frames[kind]);
    QCOMPARE(rig.model->state(), LineupModel::State::Live);
    rig.socket->last().end();
    TestClock::settle();
    const auto lostAt = rig.clock.elapsed();
    rig.clock.advance(2s);
    // The first dial, six after the losses above and this one make eight.
    QCOMPARE(rig.socket->dialedAt.size(), std::size_t(8));
    // Without the reset the wait would be 10 seconds again, and there would be no dial after 2.
    QCOMPARE(rig.socket->dialedAt.back() - lostAt, Clock::Duration(2s));
}

void TestLineupModel::heartbeatBeginsWithEachConnectionsFirstSnapshot()
{
    Rig rig;
    QStringList signals;
    int showJoins = 0;
    // The hooks are set before the start, so they are in place for the first frame.
    rig.model->onSignal = [&](const QString& text) { signals.append(text); };
    rig.model->onShowJoin = [&] { ++showJoins; };
    auto& first = rig.start();

    rig.deliver(signalFrame(QStringLiteral("{\"type\":\"offer\", \"sdp\":1}")));
    rig.deliver(showJoinFrame());
    rig.deliver(signalFrame(QStringLiteral("{\"type\":\"ice\"}")));
    // The text is passed on unchanged, down to the space after the comma, and the show-join
    // between the two signals goes to its own hook only.
    QCOMPARE(signals, QStringList({"{\"type\":\"offer\", \"sdp\":1}", "{\"type\":\"ice\"}"}));
    QCOMPARE(showJoins, 1);
    // Longer than the heartbeat's 30 seconds, so the lack of beats shows that signals and
    // show-join frames do not start it.
    rig.clock.advance(40s);
    QVERIFY(first.beats.empty());

    rig.deliver(frame(lineup(std::nullopt)));
    QCOMPARE(first.beats.size(), std::size_t(1));
    // The first beat goes out at the moment of the snapshot, not one interval later.
    QCOMPARE(first.beats[0].at, rig.clock.elapsed());
    // With no hooks set, a beat reports that the stage is not connected and carries no word about
    // the Mac.
    QCOMPARE(first.beats[0].stage, false);
    QCOMPARE(first.beats[0].mac, std::nullopt);
    rig.deliver(frame(lineup(std::nullopt)));
    // A further snapshot on the same connection neither beats nor starts a second heartbeat.
    QCOMPARE(first.beats.size(), std::size_t(1));

    // Set while the heartbeat is already running; the next beat must carry the new values, so the
    // hooks are asked for each beat.
    rig.model->stageConnected = [] { return true; };
    rig.model->macWord = [] { return std::optional<MacWord>(MacWord{true, true}); };
    // 29 seconds and then 1 more pin the interval to 30 from both sides.
    rig.clock.advance(29s);
    QCOMPARE(first.beats.size(), std::size_t(1));
    rig.clock.advance(1s);
    QCOMPARE(first.beats.size(), std::size_t(2));
    QCOMPARE(first.beats[1].stage, true);
    QCOMPARE(first.beats[1].mac, (MacWord{true, true}));

    // The connection's end stops its heartbeat; the next connection starts its own with its first snapshot.
    first.end();
    // The first back-off of 2 seconds brings the second channel.
    rig.clock.advance(2s);
    QCOMPARE(rig.socket->channels.size(), std::size_t(2));
    // Two intervals pass without a snapshot on the new channel. The old heartbeat must not beat
    // on, and the new one must not begin yet.
    rig.clock.advance(60s);
    QCOMPARE(first.beats.size(), std::size_t(2));
    auto& second = rig.socket->last();
    QVERIFY(second.beats.empty());
    rig.deliver(frame(lineup(std::nullopt)));
    QCOMPARE(second.beats.size(), std::size_t(1));
    rig.clock.advance(30s);
    QCOMPARE(second.beats.size(), std::size_t(2));
    QCOMPARE(first.beats.size(), std::size_t(2));

    // An extra report goes out on the current connection, and on nothing before the first dial.
    rig.model->reportStage();
    TestClock::settle();
    // The report is a beat besides the regular ones, sent without waiting for the interval.
    QCOMPARE(second.beats.size(), std::size_t(3));
    Rig fresh;
    fresh.model->reportStage();
    TestClock::settle();
    // Reporting without a connection must not cause a dial either.
    QVERIFY(fresh.socket->channels.empty());
}

void TestLineupModel::heartbeatWaitsThirtySecondsFromEachSendsEnd_data()
{
    QTest::addColumn<std::optional<Clock::Duration>>("takes");
    QTest::addColumn<bool>("fails");
    // The time from one send's start to the next is the send's own duration plus 30 seconds: 7 +
    // 30 = 37 for a slow one, 0 + 30 for one that fails at once.
    QTest::addColumn<Clock::Duration>("spacing");
    QTest::newRow("slow") << std::optional<Clock::Duration>(7s) << false << Clock::Duration(37s);
    QTest::newRow("failed at once") << std::optional<Clock::Duration>() << true << Clock::Duration(30s);
    QTest::newRow("slow, then failed") << std::optional<Clock::Duration>(7s) << true << Clock::Duration(37s);
}

void TestLineupModel::heartbeatWaitsThirtySecondsFromEachSendsEnd()
{
    QFETCH(std::optional<Clock::Duration>, takes);
    QFETCH(bool, fails);
    QFETCH(Clock::Duration, spacing);
    Rig rig;
    auto& channel = rig.start();
    // Set before the first snapshot, because that snapshot sends the first beat.
    channel.beatTakes = takes;
    channel.beatsFail = fails;
    rig.deliver(frame(lineup(std::nullopt)));
    // Reaches the third beat but not a fourth. At a spacing of 37 seconds the beats start at 0, 37
    // and 74, and the clock stops at 75; at 30 they start at 0, 30 and 60, and it stops at 61.
    rig.clock.advance(2 * spacing + 1s);
    QCOMPARE(channel.beats.size(), std::size_t(3));
    QCOMPARE(channel.beats[1].at - channel.beats[0].at, spacing);
    QCOMPARE(channel.beats[2].at - channel.beats[1].at, spacing);
    // A failed beat ends neither the heartbeat nor the connection.
    QCOMPARE(rig.model->state(), LineupModel::State::Live);
    QCOMPARE(rig.socket->channels.size(), std::size_t(1));
    // The send in flight completes, so that nothing is left waiting on the clock.
    if (takes)
        rig.clock.advance(*takes);
}

void TestLineupModel::stopDuringTheBackoffEndsTheLoop()
{
    Rig rig;
    rig.start();
    rig.socket->last().end();
    TestClock::settle();
    QCOMPARE(rig.model->state(), LineupModel::State::Reconnecting);
    // Halfway through the first back-off of 2 seconds, so the loop is asleep when stop comes.
    rig.clock.advance(1s);
    rig.model->stop();
    QCOMPARE(rig.model->state(), LineupModel::State::Idle);
    rig.clock.advance(60s);
    QCOMPARE(rig.socket->channels.size(), std::size_t(1));
    // The sleep is over and the loop has set no further timer.
    QCOMPARE(rig.clock.pendingTimers(), std::size_t(0));

    // A new start dials at once, and the old loop, woken from its sleep, dials nothing besides.
    rig.start(QStringLiteral("t2"));
    rig.clock.advance(60s);
    QCOMPARE(rig.socket->bearers, (QStringList{"t1", "t2"}));
    // The second session has received no frame, so it is still connecting after a minute.
    QCOMPARE(rig.model->state(), LineupModel::State::Connecting);
}

void TestLineupModel::stopClearsTheSession()
{
    Rig rig;
    std::vector<std::pair<std::optional<QString>, bool>> liveCalls; // id, and whether livePitch was still set
    rig.model->onLive = [&](const std::optional<QString>& id) {
        // peek reads the field's value at the moment of the call, which shows whether stop calls
        // the hook before or after it clears the act.
        liveCalls.emplace_back(id, rig.model->livePitch.peek().has_value());
    };
    auto& channel = rig.start();
    rig.deliver(frame(lineup(std::nullopt)));
    // An answered list gives stop something to clear in `events`.
    rig.api->eventsReplies.back()->resolve(QList<EventWire>{anEvent(QStringLiteral("e0"))});
    TestClock::settle();
    auto full = lineup(anEvent(QStringLiteral("e1"), QStringLiteral("2026-12-19T19:00:00Z")),
                       {presenter(QStringLiteral("p1"))}, live(QStringLiteral("p1")));
    full.requests = {request(QStringLiteral("r1"))};
    full.dismissed = {request(QStringLiteral("r2"))};
    full.remotes = {remote(QStringLiteral("m1"), Remote::Status::approved)};
    rig.deliver(frame(full));
    // Set by hand after the snapshot, since a snapshot with a live act would have cleared it.
    rig.model->youOnStage = true;
    const auto activity = rig.model->lastActivity();
    // Moves the clock on, so that a stop that touched lastActivity would leave a different time
    // there.
    rig.clock.advance(5s);
    liveCalls.clear();

    rig.model->stop();
    QCOMPARE(liveCalls.size(), std::size_t(1));
    QCOMPARE(liveCalls[0].first, std::nullopt);
    // The hook is told that nobody is live while the old act can still be read. In apply it is the
    // other way round: the new act is stored before the call.
    QVERIFY(liveCalls[0].second);
    QVERIFY(channel.closed());
    QCOMPARE(rig.model->state(), LineupModel::State::Idle);
    QCOMPARE(rig.model->event(), std::nullopt);
    QVERIFY(rig.model->presenters().isEmpty());
    QVERIFY(rig.model->requests().isEmpty());
    QVERIFY(rig.model->dismissed().isEmpty());
    QVERIFY(rig.model->remotes().isEmpty());
    QCOMPARE(rig.model->livePitch(), std::nullopt);
    QVERIFY(rig.model->events().isEmpty());
    QCOMPARE(rig.model->youOnStage(), false);
    // The time of the last activity is the one value here that outlives the session.
    QCOMPARE(rig.model->lastActivity(), activity);

    // The loop ends for good: no redial, no beats.
    const auto beats = channel.beats.size();
    // Four heartbeat intervals, and far more than the longest back-off.
    rig.clock.advance(120s);
    QCOMPARE(rig.socket->channels.size(), std::size_t(1));
    QCOMPARE(channel.beats.size(), beats);
    // With the session stopped, even an explicit report must not reach the old channel.
    rig.model->reportStage();
    TestClock::settle();
    QCOMPARE(channel.beats.size(), beats);

    // A second stop changes nothing and calls nobody.
    QCOMPARE(noticesDuring(*rig.model, [&] { rig.model->stop(); }), 0);
    QCOMPARE(liveCalls.size(), std::size_t(1));
}

void TestLineupModel::oldLoopLeavesTheNewHeartbeatAlone()
{
    Rig rig;
    auto& first = rig.start(QStringLiteral("t1"));
    rig.deliver(frame(lineup(std::nullopt)));
    first.lingerOnClose = true; // the old socket reports its close only after the new session is up

    // Stop and start follow without a settle, so the old loop is still waiting for a frame on the
    // first channel when the new session begins.
    rig.model->stop();
    rig.model->start(QStringLiteral("t2"));
    TestClock::settle();
    auto& second = rig.socket->last();
    rig.deliver(frame(lineup(std::nullopt)));
    QCOMPARE(second.beats.size(), std::size_t(1));
    // Only now does the old loop wake and finish. The cleanup it does for its own connection must
    // not stop the heartbeat that belongs to the second.
    first.end();
    TestClock::settle();

    rig.clock.advance(30s);
    // The beat due after 30 seconds still comes, so the new heartbeat has survived the end of the
    // old loop.
    QCOMPARE(second.beats.size(), std::size_t(2));
    // Still the one heartbeat: a later snapshot starts no second.
    rig.deliver(frame(lineup(std::nullopt)));
    QCOMPARE(second.beats.size(), std::size_t(2));
    // The first channel keeps the one beat its snapshot caused before the stop.
    QCOMPARE(first.beats.size(), std::size_t(1));
}

void TestLineupModel::applyDerivesActivityLiveAndStageTurn()
{
    using Ids = std::vector<std::optional<QString>>;
    const auto p1 = presenter(QStringLiteral("p1"));
    const auto p2 = presenter(QStringLiteral("p2"));
    const auto ev = anEvent(QStringLiteral("e1"));
    auto withRequests = lineup(ev, {p1, p2});
    withRequests.requests = {request(QStringLiteral("r1"))};
    withRequests.dismissed = {request(QStringLiteral("r2"))};
    withRequests.remotes = {remote(QStringLiteral("m1"), Remote::Status::asked)};
    // Differs from `ev` in a single field, so the last row changes the event and nothing else.
    auto otherEvent = ev;
    otherEvent.sponsor = QStringLiteral("Acme");

    struct Row
    {
        const char* name;
        LineupSnapshot before;
        LineupSnapshot after;
        bool activity;
        Ids liveCalls;
        bool youOnStage; // it was true before the second snapshot
    };
    // Three separate rules are tabled. Activity moves when the presenters, their order or the act
    // change, but not for requests, remotes or the event. The live hook is called only when the
    // presenter who is live becomes another or none. A snapshot with an act takes the host off the
    // stage, even if the act is unchanged, while one without an act leaves them on.
    const Row rows[] = {
        {"presenter renamed",
         lineup(ev, {p1, p2}),
         lineup(ev, {presenter(QStringLiteral("p1"), "Bo"), p2}),
         true,
         {},
         true},
        {"presenters reordered", lineup(ev, {p1, p2}), lineup(ev, {p2, p1}), true, {}, true},
        {"act begins", lineup(ev, {p1}), lineup(ev, {p1}, live("p1")), true, {QStringLiteral("p1")}, false},
        {"act ends", lineup(ev, {p1}, live("p1")), lineup(ev, {p1}), true, {std::nullopt}, true},
        {"another presenter goes live",
         lineup(ev, {p1, p2}, live("p1")),
         lineup(ev, {p1, p2}, live("p2")),
         true,
         {QStringLiteral("p2")},
         false},
        {"same presenter, screen changes",
         lineup(ev, {p1}, live("p1")),
         lineup(ev, {p1}, live("p1", LivePitch::Screen::connected)),
         true,
         {},
         false},
        {"same act again", lineup(ev, {p1}, live("p1")), lineup(ev, {p1}, live("p1")), false, {}, false},
        {"only requests, dismissed and remotes", lineup(ev, {p1, p2}), withRequests, false, {}, true},
        {"only the event", lineup(ev, {p1}), lineup(otherEvent, {p1}), false, {}, true},
    };
    for (const auto& row : rows) {
        Rig rig;
        Ids calls;
        bool storedBeforeCall = true; // the callback already sees the new act
        rig.model->onLive = [&](const std::optional<QString>& id) {
            const auto& act = rig.model->livePitch.peek();
            // Compares the presenter in the stored act with the id passed in, with nullopt on both
            // sides when nobody is live.
            storedBeforeCall =
                storedBeforeCall && (act ? std::optional(act->presenterId) : std::nullopt) == id;
            calls.push_back(id);
        };
        rig.start();
        rig.deliver(frame(row.before));
        // The first snapshot may itself have called the hook, as in the rows that begin with an
        // act.
        calls.clear();
        rig.model->youOnStage = true;
        const auto activity = rig.model->lastActivity();
        // Without this step a new activity time would equal the old one and the change could not
        // be seen.
        rig.clock.advance(1s);
        rig.deliver(frame(row.after));
        QVERIFY2((rig.model->lastActivity() != activity) == row.activity, row.name);
        QVERIFY2(calls == row.liveCalls, row.name);
        QVERIFY2(storedBeforeCall, row.name);
        QVERIFY2(rig.model->youOnStage() == row.youOnStage, row.name);
        // Whatever a row changes, the fields must afterwards match the second snapshot as a whole.
        QVERIFY2(
            rig.model->presenters() == row.after.presenters && rig.model->event() == row.after.event &&
                rig.model->livePitch() == row.after.live && rig.model->requests() == row.after.requests &&
                rig.model->dismissed() == row.after.dismissed && rig.model->remotes() == row.after.remotes,
            row.name);
    }
}

void TestLineupModel::launchChangeReportsTheStage()
{
    const QString at = QStringLiteral("2026-12-19T19:00:00.000Z");
    struct Row
    {
        const char* name;
        std::optional<EventWire> before;
        std::optional<EventWire> after;
        bool reports;
    };
    // A report is due when a snapshot has an event whose launch time differs from the one known
    // before, including when the time disappears. An event that arrives unlaunched matches having
    // none known, and a snapshot without an event reports nothing.
    const Row rows[] = {
        {"arrives launched", std::nullopt, anEvent("e1", at), true},
        {"arrives unlaunched", std::nullopt, anEvent("e1"), false},
        {"gets launched", anEvent("e1"), anEvent("e1", at), true},
        {"loses its launch", anEvent("e1", at), anEvent("e1"), true},
        {"launched again later", anEvent("e1", at), anEvent("e1", QStringLiteral("2026-12-19T20:00:00.000Z")),
         true},
        {"same launch", anEvent("e1", at), anEvent("e1", at), false},
        {"goes away", anEvent("e1", at), std::nullopt, false},
    };
    for (const auto& row : rows) {
        Rig rig;
        auto& channel = rig.start();
        rig.deliver(frame(lineup(row.before)));
        // Counted after the first snapshot, so neither the heartbeat's first beat nor a report
        // that snapshot caused is mistaken for the one looked for.
        const auto beats = channel.beats.size();
        rig.deliver(frame(lineup(row.after)));
        QVERIFY2((channel.beats.size() == beats + 1) == row.reports, row.name);
    }

    // A reconnection carrying the same launch reports nothing extra; a new session does.
    Rig rig;
    rig.start();
    rig.deliver(frame(lineup(anEvent("e1", at))));
    QCOMPARE(rig.socket->last().beats.size(), std::size_t(2)); // the report and the heartbeat's first beat
    rig.socket->last().end();
    rig.clock.advance(2s);
    rig.deliver(frame(lineup(anEvent("e1", at))));
    // One beat, the new heartbeat's first. The known launch time has survived the lost connection,
    // so the same launch is no news.
    QCOMPARE(rig.socket->last().beats.size(), std::size_t(1));
    // Stop forgets the launch time, so the next session meets the same launch as a new one and
    // reports it.
    rig.model->stop();
    rig.start();
    rig.deliver(frame(lineup(anEvent("e1", at))));
    QCOMPARE(rig.socket->last().beats.size(), std::size_t(2));
}

void TestLineupModel::identicalSnapshotNotifiesNobody()
{
    Rig rig;
    int liveCalls = 0;
    rig.model->onLive = [&](const std::optional<QString>&) { ++liveCalls; };
    auto& channel = rig.start();
    auto full = lineup(anEvent(QStringLiteral("e1"), QStringLiteral("2026-12-19T19:00:00.000Z")),
                       {presenter(QStringLiteral("p1")), presenter(QStringLiteral("p2"))},
                       live(QStringLiteral("p1")));
    full.requests = {request(QStringLiteral("r1"))};
    full.remotes = {remote(QStringLiteral("m1"), Remote::Status::approved)};
    rig.deliver(frame(full));
    // The launched event has already caused its report by now, so the second snapshot has no
    // reason for a beat.
    const auto beats = channel.beats.size();
    liveCalls = 0;
    // Time passes, so a rewritten lastActivity would differ and give a notice.
    rig.clock.advance(1s);
    QCOMPARE(noticesDuring(*rig.model, [&] { rig.deliver(frame(full)); }), 0);
    QCOMPARE(liveCalls, 0);
    QCOMPARE(channel.beats.size(), beats);
}

void TestLineupModel::eventsRefreshRule()
{
    Rig rig;
    auto& listed = rig.api->eventsReplies;
    const auto e1 = anEvent(QStringLiteral("e1"));

    // Without a token nothing is fetched.
    rig.model->apply(lineup(std::nullopt));
    TestClock::settle();
    QVERIFY(listed.empty());

    rig.start();
    rig.deliver(frame(lineup(std::nullopt)));
    // No event and an empty list: the snapshot makes the model ask for the events.
    QCOMPARE(listed.size(), std::size_t(1));
    QCOMPARE(rig.api->calls.back(), QStringLiteral("listEvents() t1"));
    listed.back()->resolve(QList<EventWire>{e1});
    TestClock::settle();
    QCOMPARE(rig.model->events(), QList<EventWire>{e1});

    // The list is filled now, so a snapshot without an event asks for nothing, and neither does
    // one that brings an event.
    rig.deliver(frame(lineup(std::nullopt)));
    rig.deliver(frame(lineup(e1)));
    QCOMPARE(listed.size(), std::size_t(1));
    QCOMPARE(rig.model->events(), QList<EventWire>{e1});

    // The event going away refreshes even with a list at hand; an empty list keeps every snapshot asking.
    rig.deliver(frame(lineup(std::nullopt)));
    QCOMPARE(listed.size(), std::size_t(2));
    listed.back()->resolve(QList<EventWire>{});
    TestClock::settle();
    QVERIFY(rig.model->events().isEmpty());
    rig.deliver(frame(lineup(std::nullopt)));
    rig.deliver(frame(lineup(std::nullopt)));
    // Two requests so far and one for each of the two snapshots. The second snapshot asks although
    // the first one's request is still unanswered.
    QCOMPARE(listed.size(), std::size_t(4));

    // A failed list changes nothing.
    listed[2]->resolve(std::nullopt);
    TestClock::settle();
    QVERIFY(rig.model->events().isEmpty());
    listed[3]->resolve(QList<EventWire>{e1});
    TestClock::settle();
    QCOMPARE(rig.model->events(), QList<EventWire>{e1});
}

void TestLineupModel::staleEventsReplyIsDropped()
{
    Rig rig;
    auto& listed = rig.api->eventsReplies;
    const auto drafts = QList<EventWire>{anEvent(QStringLiteral("old-draft"))};
    const auto mine = QList<EventWire>{anEvent(QStringLiteral("mine"))};

    // Two sessions with different tokens, each with a list request of its own still open.
    rig.start(QStringLiteral("first-account"));
    rig.deliver(frame(lineup(std::nullopt)));
    rig.model->stop();
    rig.start(QStringLiteral("second-account"));
    rig.deliver(frame(lineup(std::nullopt)));
    QCOMPARE(listed.size(), std::size_t(2));
    // The first session's answer arrives during the second. It must not show one account's drafts
    // in the other.
    listed[0]->resolve(drafts);
    TestClock::settle();
    QVERIFY(rig.model->events().isEmpty());
    listed[1]->resolve(mine);
    TestClock::settle();
    QCOMPARE(rig.model->events(), mine);

    // Of two refreshes in flight, an older reply that lands after the newer one's is dropped.
    for (int i = 0; i < 2; ++i) {
        rig.deliver(frame(lineup(anEvent(QStringLiteral("e1")))));
        rig.deliver(frame(lineup(std::nullopt)));
    }
    QCOMPARE(listed.size(), std::size_t(4));
    // Answered in reverse order: the newest request first, then the older one.
    listed[3]->resolve(mine);
    TestClock::settle();
    listed[2]->resolve(drafts);
    TestClock::settle();
    QCOMPARE(rig.model->events(), mine);

    // A reply after stop never fills the cleared list.
    rig.deliver(frame(lineup(anEvent(QStringLiteral("e1")))));
    rig.deliver(frame(lineup(std::nullopt)));
    rig.model->stop();
    // The request was the newest one when it went out, so stop itself has to make its answer
    // stale.
    listed.back()->resolve(drafts);
    TestClock::settle();
    QVERIFY(rig.model->events().isEmpty());
}

void TestLineupModel::idleAndHandedOver()
{
    Rig rig;
    QVERIFY(rig.model->idle());
    QVERIFY(!rig.model->handedOver());
    rig.start();
    auto snapshot = lineup(anEvent(QStringLiteral("e1")));
    // A phone that has only asked does not count as a handover.
    snapshot.remotes = {remote(QStringLiteral("m1"), Remote::Status::asked)};
    rig.deliver(frame(snapshot));
    QVERIFY(!rig.model->idle());
    QVERIFY(!rig.model->handedOver());
    // One approved phone is enough, also beside one that is still asking.
    snapshot.remotes.append(remote(QStringLiteral("m2"), Remote::Status::approved));
    rig.deliver(frame(snapshot));
    QVERIFY(rig.model->handedOver());

    // Both register their reads, so a binding on them re-runs.
    int notices = 0;
    TrackingScope scope([&] { ++notices; });
    // Both are read in one scope, so the check below shows that at least one of them gives notice
    // when stop changes them.
    scope.read([&] { (void)rig.model->idle(), (void)rig.model->handedOver(); });
    rig.model->stop();
    QVERIFY(notices > 0);
    QVERIFY(rig.model->idle());
    QVERIFY(!rig.model->handedOver());
}

void TestLineupModel::chainedCommandsReachTheServiceWithTheirArguments()
{
    struct Row
    {
        std::function<void(LineupModel&)> command;
        QString call;
    };
    const Row rows[] = {
        {[](LineupModel& m) { m.launchEvent(QStringLiteral("Demo"), true); }, "launchEvent(Demo,true) t1"},
        {[](LineupModel& m) { m.launchEvent(QStringLiteral("e1")); }, "launchEvent(e1) t1"},
        {[](LineupModel& m) { m.movePresenter(QStringLiteral("p1"), QStringLiteral("p2")); },
         "movePresenter(p1,p2) t1"},
        {[](LineupModel& m) { m.movePresenter(QStringLiteral("p1"), std::nullopt); },
         "movePresenter(p1,end) t1"},
        {[](LineupModel& m) { m.requeuePresenter(QStringLiteral("p1")); }, "requeuePresenter(p1) t1"},
        {[](LineupModel& m) { m.removePresenter(QStringLiteral("p1")); }, "removePresenter(p1) t1"},
        {[](LineupModel& m) { m.admitRequest(QStringLiteral("r1")); }, "admitRequest(r1) t1"},
        {[](LineupModel& m) { m.dismissRequest(QStringLiteral("r1")); }, "dismissRequest(r1) t1"},
        {[](LineupModel& m) { m.bringUp(QStringLiteral("p1")); }, "bringUp(p1) t1"},
        {[](LineupModel& m) { m.endPitch(); }, "endPitch() t1"},
        {[](LineupModel& m) { m.removeRemote(QStringLiteral("m1")); }, "removeRemote(m1) t1"},
        {[](LineupModel& m) { m.extendEvent(30); }, "extendEvent(30) t1"},
    };
    // Never started, so it has no token, and the commands given to it must be dropped without a
    // call.
    Rig signedOut;
    Rig rig;
    rig.start();
    for (const auto& row : rows) {
        row.command(*signedOut.model);
        row.command(*rig.model);
        // Settling after each row lets its call finish, so the next command has nothing to wait
        // for in the chain.
        TestClock::settle();
        QCOMPARE(rig.api->calls.back(), row.call);
    }
    // One call per row and none besides; the check inside the loop looks only at the latest.
    QCOMPARE(rig.api->calls.size(), qsizetype(std::size(rows)));
    QVERIFY(signedOut.api->calls.isEmpty());
}

void TestLineupModel::chainKeepsOrderAndTokenAcrossStop()
{
    Rig rig;
    rig.api->hold = true;
    rig.start(QStringLiteral("t1"));
    rig.model->removePresenter(QStringLiteral("p1"));
    rig.model->admitRequest(QStringLiteral("r1"));
    rig.model->endPitch();
    TestClock::settle();
    // All three commands are queued, but the first has no answer yet, so the others have not been
    // sent.
    QCOMPARE(rig.api->calls, QStringList({"removePresenter(p1) t1"}));

    rig.api->replies[0]->resolve(false); // a failure does not break the chain
    TestClock::settle();
    QCOMPARE(rig.api->calls.back(), QStringLiteral("admitRequest(r1) t1"));

    rig.model->stop();
    rig.model->start(QStringLiteral("t2"));
    rig.model->bringUp(QStringLiteral("p2")); // a new chain: it waits for nothing queued before stop
    TestClock::settle();
    // Sent while admitRequest of the old chain is still unanswered.
    QCOMPARE(rig.api->calls.back(), QStringLiteral("bringUp(p2) t2"));

    // Answers admitRequest, the second call made.
    rig.api->replies[1]->resolve(true);
    TestClock::settle();
    // The old chain runs on after stop, and its command carries the token from when it was queued,
    // though the session now uses t2.
    QCOMPARE(rig.api->calls.back(), QStringLiteral("endPitch() t1"));
    rig.model->extendEvent(60);
    TestClock::settle();
    // removePresenter, admitRequest, bringUp and endPitch make four. extendEvent waits behind
    // bringUp in the new chain, not behind endPitch.
    QCOMPARE(rig.api->calls.size(), qsizetype(4));
    // Replies are numbered in the order the calls went out, so index 2 belongs to bringUp, sent
    // before endPitch.
    rig.api->replies[2]->resolve(true);
    TestClock::settle();
    QCOMPARE(rig.api->calls.back(), QStringLiteral("extendEvent(60) t2"));
}

void TestLineupModel::unchainedCommandsGoOutAtOnce()
{
    {
        Rig rig;
        rig.api->hold = true;
        auto& channel = rig.start();
        rig.model->removePresenter(QStringLiteral("p1"));
        rig.model->youOnStage = true;
        rig.model->endEvent();
        // Checked before any settle: the flag falls within the call, not when the service answers.
        QCOMPARE(rig.model->youOnStage(), false);
        TestClock::settle();
        // endEvent passes the held removePresenter, which is what sets it apart from the chained
        // commands.
        QCOMPARE(rig.api->calls, QStringList({"removePresenter(p1) t1", "endEvent() t1"}));

        // Bringing up the host's own screen ends the live act first.
        rig.deliver(
            frame(lineup(anEvent(QStringLiteral("e1")), {presenter(QStringLiteral("p1"))}, live("p1"))));
        rig.model->bringUpYou();
        // The host is on stage at once, although the end of the live act still waits in the chain.
        QCOMPARE(rig.model->youOnStage(), true);
        // Answers removePresenter, and only that lets the queued endPitch go out.
        rig.api->replies[0]->resolve(true);
        TestClock::settle();
        QCOMPARE(rig.api->calls.back(), QStringLiteral("endPitch() t1"));

        rig.model->sendSignal(QStringLiteral("{\"type\":\"answer\"}"));
        TestClock::settle();
        // The signal goes over the socket and leaves no entry among the service calls.
        QCOMPARE(channel.sent, QStringList({"{\"type\":\"answer\"}"}));
        // During the back-off the text goes to the closed socket and is lost without a trace.
        channel.end();
        TestClock::settle();
        rig.model->sendSignal(QStringLiteral("late"));
        TestClock::settle();
        // The fake records the text even on a closed channel, so this shows that the model tried
        // the old channel instead of keeping the text for the next one.
        QCOMPARE(channel.sent.back(), QStringLiteral("late"));
        QCOMPARE(rig.socket->channels.size(), std::size_t(1));

        bool waited = false;
        rig.model->youOnStage = true;
        spawn([&]() -> Task<> {
            co_await rig.model->endEventAndWait();
            waited = true;
        });
        TestClock::settle();
        QCOMPARE(rig.model->youOnStage(), false);
        // The flag has already fallen, but the call goes on waiting for the service's reply.
        QVERIFY(!waited);
        // A failed end finishes the wait just as a successful one does, so a caller cannot be
        // stuck on it.
        rig.api->replies.back()->resolve(false);
        TestClock::settle();
        QVERIFY(waited);
    }
    {
        Rig signedOut;
        auto& m = *signedOut.model;
        m.youOnStage = true;
        m.endEvent();
        // Without a token endEvent sends nothing but still takes the host off the stage.
        QCOMPARE(m.youOnStage(), false);
        m.youOnStage = true;
        // await() needs a task with a value, so the one without is wrapped. The lambda lives to
        // the end of this statement, which includes the settle, so its captures stay valid while
        // it runs.
        signedOut.await([&]() -> Task<bool> {
            co_await m.endEventAndWait();
            co_return true;
        }());
        // Unlike endEvent, the waiting form leaves the flag as it is when there is no token.
        QCOMPARE(m.youOnStage(), true);
        m.youOnStage = false;
        m.bringUpYou();
        // Showing the host's own screen works without a session; there is merely no act to end.
        QCOMPARE(m.youOnStage(), true);
        m.sendSignal(QStringLiteral("{}"));
        TestClock::settle();
        QVERIFY(signedOut.api->calls.isEmpty());
        QVERIFY(signedOut.socket->channels.empty());
    }
}

// Snapshots the service sent before it handled the queued end still carry the act that was live at
// bringUpYou(); only an act other than that one (another presenter, or a new start) takes the host off.
void TestLineupModel::yourOwnScreenOutlastsSnapshotsOfTheActItEnds()
{
    // Varies the presenter, the start time and the leg. The first two together tell one act from
    // another, while the leg may change within the same act.
    const auto act = [](const QString& id, const QString& startedAt,
                        LivePitch::Leg leg = LivePitch::Leg::up) {
        LivePitch l = live(id, LivePitch::Screen::connected);
        l.startedAt = startedAt;
        l.leg = leg;
        return std::optional(l);
    };
    const QString t0 = QStringLiteral("2026-12-19T19:00:00.000Z");
    const QString t1 = QStringLiteral("2026-12-19T19:20:00.000Z");
    using Acts = std::vector<std::optional<LivePitch>>;
    struct Row
    {
        const char* name;
        std::optional<LivePitch> before; // live when the host brings up their screen
        Acts after;                      // the snapshots that follow, one by one
        std::vector<bool> onStage;       // youOnStage after each of them
    };
    // In the row with a new act, the act from t0 arrives again and is tolerated, the snapshot
    // without an act leaves the host on, and the same presenter with start t1 then takes them off.
    // With nobody live beforehand there is no act to tolerate, so the first one to appear does so.
    const Row rows[] = {
        {"the act being ended, sent before its end was handled",
         act("p1", t0),
         {act("p1", t0), std::nullopt},
         {true, true}},
        {"the same act with its screen gone", act("p1", t0), {act("p1", t0, LivePitch::Leg::ended)}, {true}},
        {"another presenter", act("p1", t0), {act("p2", t0)}, {false}},
        {"the same presenter in a new act",
         act("p1", t0),
         {act("p1", t0), std::nullopt, act("p1", t1)},
         {true, true, false}},
        {"nobody was live: any act", std::nullopt, {act("p1", t0)}, {false}},
    };
    for (const auto& row : rows) {
        Rig rig;
        rig.start();
        // The same launched event in all snapshots, so that the act is the only thing that varies.
        const auto ev = anEvent(QStringLiteral("e1"), t0);
        const QList<Presenter> people{presenter(QStringLiteral("p1")), presenter(QStringLiteral("p2"))};
        rig.deliver(frame(lineup(ev, people, row.before)));
        // The act live at this moment is the one whose later snapshots are tolerated.
        rig.model->bringUpYou();
        for (std::size_t i = 0; i < row.after.size(); ++i) {
            rig.deliver(frame(lineup(ev, people, row.after[i])));
            // Checked after each snapshot, so a flag that falls too early and one that falls too
            // late are both caught.
            QVERIFY2(rig.model->youOnStage() == row.onStage[i],
                     qPrintable(QStringLiteral("%1, snapshot %2").arg(row.name).arg(i)));
        }
    }
}

void TestLineupModel::invitationOutcomes()
{
    using Outcome = LineupModel::InviteOutcome;
    using Reply = Result<Done, std::optional<InviteRefusal>>;
    struct Row
    {
        const char* name;
        bool signedIn;
        // Becomes `succeed` on the fake. When false, the reply in the row is not used.
        bool reached;
        Reply reply;
        Outcome outcome;
    };
    // A refusal with a reason is passed on as Refused, and one without becomes Failed. The network
    // row yields the same empty refusal from the fake, so the two failures look alike to the
    // model. Signed out gives Failed as well, but without a call.
    const Row rows[] = {
        {"added", true, true, Done{}, LineupModel::Added{}},
        {"already in the lineup", true, true, std::optional(InviteRefusal::alreadyInLineup),
         LineupModel::Refused{InviteRefusal::alreadyInLineup}},
        {"own address", true, true, std::optional(InviteRefusal::ownAddress),
         LineupModel::Refused{InviteRefusal::ownAddress}},
        {"other failure", true, true, std::optional<InviteRefusal>(), LineupModel::Failed{}},
        {"network failure", true, false, Done{}, LineupModel::Failed{}},
        {"signed out", false, false, Done{}, LineupModel::Failed{}},
    };
    for (const auto& row : rows) {
        Rig rig;
        if (row.signedIn)
            rig.start();
        rig.api->inviteReply = row.reply;
        rig.api->succeed = row.reached;
        QVERIFY2(rig.await(rig.model->addPresenter(QStringLiteral("ada@example.test"))) == row.outcome,
                 row.name);
        // Tells the signed-out failure from the others, which do reach the service.
        QVERIFY2(rig.api->calls.size() == (row.signedIn ? 1 : 0), row.name);
    }

    const RemoteInvite invite{QStringLiteral("i1"), QStringLiteral("https://example.test/r/i1"),
                              QStringLiteral("2026-12-19T19:10:00.000Z")};
    const auto endsBy = QDateTime(QDate(2026, 12, 19), QTime(21, 30), Qt::UTC);
    Rig rig;
    rig.api->invite = invite;
    // Before the start both commands answer with their failure value at once, although the fake
    // has an invite ready.
    QCOMPARE(rig.await(rig.model->mintRemoteInvite()), std::nullopt);
    QCOMPARE(rig.await(rig.model->approveRemote(QStringLiteral("m1"), endsBy)), false);
    QVERIFY(rig.api->calls.isEmpty());
    rig.start();
    QCOMPARE(rig.await(rig.model->mintRemoteInvite()), invite);
    QCOMPARE(rig.await(rig.model->approveRemote(QStringLiteral("m1"), endsBy)), true);
    // The end time reaches the service as the same moment in UTC, here 21:30 with its Z.
    QCOMPARE(rig.api->calls.back(), QStringLiteral("approveRemote(m1,2026-12-19T21:30:00Z) t1"));
    rig.api->succeed = false;
    // The invite is still set on the fake, so the empty result comes from the failed call.
    QCOMPARE(rig.await(rig.model->mintRemoteInvite()), std::nullopt);
    QCOMPARE(rig.await(rig.model->approveRemote(QStringLiteral("m1"), endsBy)), false);
}

// Nothing here needs a window or a font, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestLineupModel)
#include "TestLineupModel.moc"
