/*
 * Drives ControlPanelModel over the fixture's real sub-models, with fakes for the socket, service,
 * displays, picker and time. Tests put the panel in a situation either by delivering a lineup
 * snapshot through the fake socket or by writing a sub-model's field directly, then call one panel
 * action. Results are read from the model's own fields or from the fake service's call log, where
 * an entry holds the command, its arguments and the token. Reading that log through calls()
 * settles queued work first, so a command still waiting to run is counted too. Table rows build a
 * fresh Panel, so no timer, warning or call carries over.
 */
#include "Core/TrackingScope.h"
#include "PanelFixture.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

class TestControlPanelModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gate();
    void joinCodeShowsForItsDurationOnTheBootClock();
    void joinCodeHiddenEarlyStaysHidden();
    void endingTheEvent();
    void launchOrWarn();
    void launchNames();
    void inviteCandidate();
    void answerInvite();
    void oneInvitationAtATime();
    void searchResults();
    void stillGoing();
    void toggle();
    void takeBack();
    void bringingPeopleUp();
    void stateReadsEverySource();
};

// The checks have a fixed precedence: a required update, then sign-in, then access, then the
// session's state. Rows leave lower conditions set to prove it: the first is signed out, denied
// and live at once, and still must give UpdateRequired. Reconnecting counts as open, unlike the
// first dial, so a dropped connection does not close the panel.
void TestControlPanelModel::gate()
{
    using S = LineupModel::State;
    const UpdateModel::Release release{QStringLiteral("9.0"), QUrl("https://example.test/get")};
    const AuthModel::State in =
        AuthModel::SignedIn{QStringLiteral("ada@example.test"), QStringLiteral("Ada")};
    struct Row
    {
        const char* name;
        std::optional<UpdateModel::Release> required;
        AuthModel::State auth;
        bool denied;
        S session;
        ControlPanelModel::Gate gate;
    };
    const Row rows[] = {
        {"an update required, even signed out", release, AuthModel::SignedOut{}, true, S::Live,
         ControlPanelModel::UpdateRequired{release}},
        {"signed out", std::nullopt, AuthModel::SignedOut{}, true, S::Live, ControlPanelModel::SignedOut{}},
        {"signing in", std::nullopt, AuthModel::Authorizing{QStringLiteral("WXYZ")}, false, S::Live,
         ControlPanelModel::SignedOut{}},
        {"sign-in failed", std::nullopt, AuthModel::Failed{QStringLiteral("no")}, false, S::Live,
         ControlPanelModel::SignedOut{}},
        {"access denied while live", std::nullopt, in, true, S::Live, ControlPanelModel::AccessDenied{}},
        {"the session not started yet", std::nullopt, in, false, S::Idle, ControlPanelModel::Connecting{}},
        {"dialling", std::nullopt, in, false, S::Connecting, ControlPanelModel::Connecting{}},
        {"reconnecting keeps the panel open", std::nullopt, in, false, S::Reconnecting,
         ControlPanelModel::Open{}},
        {"live", std::nullopt, in, false, S::Live, ControlPanelModel::Open{}},
    };
    for (const auto& row : rows) {
        Panel p;
        p.update.required = row.required;
        p.auth.state = row.auth;
        p.access.denied = row.denied;
        // Written directly instead of through start(), so the row holds exactly this session state
        // without a socket exchange moving it on.
        p.lineup.state = row.session;
        QVERIFY2(p.model.gate() == row.gate, row.name);
    }
}

// The deadline is a wall time, while the hiding follows the clock's timers. Traced from the start:
// shown at 0 s until 30 s, shown again at 10 s until 40 s, still up at 39 s although the first
// timer was due at 30 s, and down at exactly 40 s.
void TestControlPanelModel::joinCodeShowsForItsDurationOnTheBootClock()
{
    Panel p;
    const QDateTime start = p.clock.wallNow();
    p.model.showJoin();
    QVERIFY(p.model.joinShowing());
    QCOMPARE(*p.model.joinShowingUntil(), start.addSecs(30));

    // A second call restarts the full time; the first call's timer leaves the newer deadline alone.
    p.clock.advance(10s);
    p.model.showJoin();
    QCOMPARE(*p.model.joinShowingUntil(), start.addSecs(40));
    p.clock.advance(29s);
    QVERIFY(p.model.joinShowing());
    p.clock.advance(1s);
    QVERIFY(!p.model.joinShowing());

    // The deadline counts while the computer sleeps: it comes down on waking.
    p.model.joinDuration = 5s;
    p.model.showJoin();
    QCOMPARE(*p.model.joinShowingUntil(), p.clock.wallNow().addSecs(5));
    // A sleep of 60 s far outlasts the 5 s left, so a timer that stood still during sleep would
    // leave the code up here.
    p.clock.suspend(60s);
    QVERIFY(!p.model.joinShowing());
}

// Hiding must also disarm the timer already running. No lineup is delivered in this test, so
// endEvent() has to hide the code even when there is no event to end.
void TestControlPanelModel::joinCodeHiddenEarlyStaysHidden()
{
    const std::function<void(ControlPanelModel&)> hides[] = {
        [](ControlPanelModel& m) { m.hideJoin(); },
        [](ControlPanelModel& m) { m.endEvent(); },
    };
    for (const auto& hide : hides) {
        Panel p;
        p.model.showJoin();
        p.clock.advance(5s);
        hide(p.model);
        QVERIFY(!p.model.joinShowing());
        p.clock.advance(15s);
        p.model.showJoin(); // until 50 s; the hidden call's timer would have fired at 30 s
        // This reaches 35 s, past the 30 s at which the first showing would have ended; the next
        // step reaches 50 s, the second showing's own deadline.
        p.clock.advance(15s);
        QVERIFY(p.model.joinShowing());
        p.clock.advance(15s);
        QVERIFY(!p.model.joinShowing());
    }
}

void TestControlPanelModel::endingTheEvent()
{
    Panel p;
    p.live();
    // The reply has to be in the fake before open(), which asks for an invitation and reaches the
    // Scan step with it. It expires at 20:02, two minutes after the fixture's wall clock starts.
    p.api->invite = RemoteInvite{QStringLiteral("i1"), QStringLiteral("https://example.test/pair/1"),
                                 QStringLiteral("2026-12-19T20:02:00.000Z")};
    p.handover.open();
    TestClock::settle();
    QVERIFY(std::holds_alternative<HandoverModel::Scan>(p.handover.step()));
    // The join code, the host on stage and the open hand-over are all switched on first, so the
    // checks after endEvent() cannot pass on default values.
    p.model.showJoin();
    p.lineup.youOnStage = true;

    // The first step only arms; the second ends the event, the join code and the hand-over with it.
    p.model.endArmed = true;
    QVERIFY(p.calls().filter("endEvent").isEmpty());
    p.model.endEvent();
    QCOMPARE(p.model.endArmed(), false);
    QVERIFY(!p.model.joinShowing());
    QCOMPARE(p.lineup.youOnStage(), false);
    QVERIFY(std::holds_alternative<HandoverModel::Closed>(p.handover.step()));
    QCOMPARE(p.calls().filter("endEvent"), QStringList({"endEvent() t1"}));

    // No invitation is drawn again for an event that is gone; the next one opens without a hand-over.
    p.deliver({});
    // Opening the hand-over already drew an invitation, so the count is compared with itself and
    // not with zero. Five minutes carries the clock well past the 20:02 expiry, where a hand-over
    // still running would ask for a new one.
    const auto mints = p.calls().filter("mintRemoteInvite").size();
    p.clock.advance(5min);
    QCOMPARE(p.calls().filter("mintRemoteInvite").size(), mints);
    // live() fills in an event where deliver({}) sent none, so this stands for the next event
    // arriving after the gap.
    p.live();
    QVERIFY(!p.model.state().handingOver());
}

// A press without a chosen venue only sets launchWarned; a press with the warning already up
// launches and clears it. With two presses needed, the flag is true after the first (1 < 2) and
// false after the second. With a venue chosen, the first press launches and the warning never
// shows.
void TestControlPanelModel::launchOrWarn()
{
    struct Row
    {
        const char* name;
        int externals;
        std::optional<DisplayID> chosen;
        int pressesToLaunch;
    };
    // The fixture gives the built-in display id 1 and numbers external ones from 2, so a choice of
    // 2 is the first external display and 3 the second.
    const Row rows[] = {
        {"no display: warned once, then launched", 0, std::nullopt, 2},
        {"a display not chosen: warned once, then launched", 1, std::nullopt, 2},
        {"the venue on the only display", 1, 2, 1},
        {"the venue on one of two displays", 2, 3, 1},
    };
    for (const auto& row : rows) {
        Panel p;
        p.live();
        p.screens(row.externals, row.chosen);
        for (int press = 1; press <= row.pressesToLaunch; ++press) {
            // Checked before the press, so a launch sent one press too early is caught here, not
            // just in the final count.
            QVERIFY2(p.calls().filter("launchEvent").isEmpty(), row.name);
            p.model.launchOrWarn();
            QVERIFY2(p.model.launchWarned() == (press < row.pressesToLaunch), row.name);
        }
        QVERIFY2(p.calls().filter("launchEvent").size() == 1, row.name);
    }
}

void TestControlPanelModel::launchNames()
{
    // Ten characters over the limit of 120, so the cut is visible in what is sent.
    const QString tooLong = QString(130, QLatin1Char('n'));
    struct Row
    {
        const char* name;
        QString draft;
        QString hostName;
        QString sent;
    };
    // Trimming covers the no-break space as well as blanks and tabs. A blank draft falls back to
    // the first word of the host's name, and a name with no words to "Your event". In the last row
    // 118 letters and the two characters of "'s" make exactly 120, so the suffix must survive
    // whole.
    const Row rows[] = {
        {"trimmed of blanks", QString::fromUtf8(" \tDemo night\u00a0"), "Ada Lovelace", "Demo night"},
        {"blank: the host's first name", " \t ", "Ada Lovelace", "Ada's event"},
        {"blank, a name without words", "", "   ", "Your event"},
        {"the field keeps the service's limit", tooLong, "Ada", QString(120, QLatin1Char('n'))},
        {"so does a first name", "", QString(118, QLatin1Char('a')), QString(118, QLatin1Char('a')) + "'s"},
    };
    for (const auto& row : rows) {
        Panel p;
        p.live();
        p.auth.state = AuthModel::SignedIn{QStringLiteral("ada@example.test"), row.hostName};
        p.model.draftName = row.draft;
        // The limit is applied when the draft is written, so the field itself never holds more
        // than a launch may send.
        QVERIFY2(p.model.draftName().size() <= ControlPanelModel::eventNameLimit, row.name);
        p.model.audienceJoining = true;
        p.model.quickLaunchOpen = true;
        // No display is chosen here, so the first press would only warn. Setting the warning
        // beforehand makes the single call below launch.
        p.model.launchWarned = true;
        p.model.launchOrWarn();
        QVERIFY2(p.calls().filter("launchEvent") == QStringList({"launchEvent(" + row.sent + ",true) t1"}),
                 row.name);
        // The form empties and folds; the audience choice stays for the next launch.
        QVERIFY2(p.model.draftName().isEmpty() && !p.model.launchWarned() && !p.model.quickLaunchOpen() &&
                     p.model.audienceJoining(),
                 row.name);
    }
    // Without a signed-in host there is no name to borrow, so the fallback is used. The token is
    // still "t1" because the session was started with it and signing out here changes only the
    // auth field.
    Panel signedOut;
    signedOut.live();
    signedOut.auth.state = AuthModel::SignedOut{};
    signedOut.model.launchWarned = true;
    signedOut.model.launchOrWarn();
    QCOMPARE(signedOut.calls().filter("launchEvent"), QStringList({"launchEvent(Your event,false) t1"}));
}

void TestControlPanelModel::inviteCandidate()
{
    struct Row
    {
        const char* name;
        QString search;
        std::optional<QString> candidate;
    };
    const Row rows[] = {
        {"trimmed and lower-cased", QString::fromUtf8("\t Grace@Example.TEST\u00a0"), "grace@example.test"},
        {"a dot before the @ will do", "grace.hopper@localhost", "grace.hopper@localhost"},
        {"no @", "grace.example.test", std::nullopt},
        {"no dot", "grace@localhost", std::nullopt},
        {"ending with a dot", "grace@example.", std::nullopt},
        {"already listed, whatever the case", "ADA@example.test", std::nullopt},
        {"blank", "  ", std::nullopt},
    };
    for (const auto& row : rows) {
        Panel p;
        LineupSnapshot snapshot;
        snapshot.presenters = {
            wirePresenter("p1", QStringLiteral("Ada"), QStringLiteral("Ada@Example.test"))};
        p.live(snapshot);
        p.model.search = row.search;
        QVERIFY2(p.model.inviteCandidate() == row.candidate, row.name);
    }
}

// Feeds outcomes in directly, without the service. A refusal replaces the earlier one and names
// the address that was sent, in lower case, while the field keeps the host's spelling. A failure
// says nothing about the address, so both the text and the earlier refusal stay.
void TestControlPanelModel::answerInvite()
{
    using Refused = ControlPanelModel::RefusedInvite;
    const Refused earlier{QStringLiteral("old@example.test"), InviteRefusal::ownAddress};
    struct Row
    {
        const char* name;
        LineupModel::InviteOutcome outcome;
        QString search;
        std::optional<Refused> refused;
        qint64 shakes;
    };
    const Row rows[] = {
        {"added: the field empties and the refusal goes", LineupModel::Added{}, "", std::nullopt, 0},
        {"refused: the field shakes and says why", LineupModel::Refused{InviteRefusal::alreadyInLineup},
         "Grace@example.test", Refused{"grace@example.test", InviteRefusal::alreadyInLineup}, 1},
        {"failed: the field shakes and keeps everything", LineupModel::Failed{}, "Grace@example.test",
         earlier, 1},
    };
    for (const auto& row : rows) {
        Panel p;
        p.model.search = QStringLiteral("Grace@example.test");
        // Set after the search text, because a change of text clears the refusal; in the other
        // order the failed row would have nothing to keep.
        p.model.inviteRefused = earlier;
        p.model.answerInvite(QStringLiteral("grace@example.test"), row.outcome);
        QVERIFY2(p.model.search() == row.search, row.name);
        QVERIFY2(p.model.inviteRefused() == row.refused, row.name);
        QVERIFY2(p.model.inviteShake() == row.shakes, row.name);
    }

    // A refusal stays until the text changes; writing the same text changes nothing.
    Panel p;
    p.model.search = QStringLiteral("grace@example.test");
    p.model.answerInvite(QStringLiteral("grace@example.test"),
                         LineupModel::Refused{InviteRefusal::ownAddress});
    // Equal text must not count as a change, or a field writing back what it already shows would
    // wipe the reason just given. Dropping one letter below is a real change and clears it.
    p.model.search = QStringLiteral("grace@example.test");
    QVERIFY(p.model.inviteRefused());
    p.model.search = QStringLiteral("grace@example.tes");
    QVERIFY(!p.model.inviteRefused());
    // Every shake is a change the field sees.
    int notices = 0;
    for (int i = 0; i < 2; ++i) {
        // A new scope per round reads the count afresh before the failure. Two equal failures in a
        // row must each give a notice, which is why the shake is a growing count and not a flag.
        TrackingScope scope([&] { ++notices; });
        scope.read([&] { (void)p.model.inviteShake(); });
        p.model.answerInvite(QStringLiteral("grace@example.test"), LineupModel::Failed{});
    }
    QCOMPARE(notices, 2);
    // One shake from the refusal above and one from each of the two failures.
    QCOMPARE(p.model.inviteShake(), qint64(3));
}

void TestControlPanelModel::oneInvitationAtATime()
{
    Panel p;
    p.live();
    // Holding the reply keeps the first invitation in flight, so the second invite() meets
    // inviting() already true and must send nothing.
    p.api->hold = true;
    p.api->inviteReply = std::optional<InviteRefusal>(InviteRefusal::alreadyInLineup);
    p.model.search = QStringLiteral("Grace@example.test ");
    p.model.invite();
    p.model.invite();
    QVERIFY(p.model.inviting());
    QCOMPARE(p.calls().filter("addPresenter"), QStringList({"addPresenter(grace@example.test) t1"}));
    // The call itself succeeds; the refusal travels in inviteReply as the service's answer, so it
    // ends as Refused and not as Failed.
    p.api->replies.back()->resolve(true);
    TestClock::settle();
    QVERIFY(!p.model.inviting());
    QCOMPARE(p.model.inviteRefused(),
             ControlPanelModel::RefusedInvite({"grace@example.test", InviteRefusal::alreadyInLineup}));
    QCOMPARE(p.model.inviteShake(), qint64(1));

    // Without an address nothing goes out.
    p.model.search = QStringLiteral("grace");
    p.model.invite();
    QVERIFY(!p.model.inviting());
    QCOMPARE(p.calls().filter("addPresenter").size(), qsizetype(1));
}

// Matching ignores case and surrounding blanks, and looks in names and addresses. Results run
// presenters first, then requests, then dismissed people. A blank search finds nobody instead of
// everybody.
void TestControlPanelModel::searchResults()
{
    Panel p;
    LineupSnapshot snapshot;
    snapshot.presenters = {
        wirePresenter("p1", QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.test")),
        wirePresenter("p2", QStringLiteral("Bo"), QStringLiteral("hopper@example.test")),
        wirePresenter("p3", std::nullopt, std::nullopt)};
    snapshot.requests = {{"r1", "Adam", "2026-12-19T19:05:00.000Z", std::nullopt}};
    snapshot.dismissed = {{"x1", "Eve", "2026-12-19T19:06:00.000Z", std::nullopt}};
    p.live(snapshot);
    const auto found = [&](const QString& search) {
        p.model.search = search;
        QStringList ids;
        for (const auto& person : p.model.searchResults())
            ids << person.id;
        return ids;
    };
    // "ada" is found in Ada Lovelace and in Adam. "hopper" occurs only in Bo's address. "?" finds
    // p3, who has neither name nor address. "e" finds p1, p2 and Eve, but not Adam, whose name has
    // no such letter.
    QCOMPARE(found(" \t"), QStringList());
    QCOMPARE(found(" ADA "), QStringList({"p1", "r1"}));
    QCOMPARE(found("hopper"), QStringList({"p2"}));
    QCOMPARE(found("?"), QStringList({"p3"}));
    QCOMPARE(found("e"), QStringList({"p1", "p2", "x1"}));
}

// The question is asked only for a live event with nobody on stage, and only once the quiet time
// is strictly over two hours: 7200 s is not enough, 7201 s is. The later rows keep 7201 s and
// change one condition each, so that condition alone must silence it.
void TestControlPanelModel::stillGoing()
{
    struct Row
    {
        const char* name;
        EventWire::Status status;
        bool presenterOnStage;
        bool youOnStage;
        Clock::Duration quiet;
        bool ask;
    };
    const Row rows[] = {
        {"exactly two hours", EventWire::Status::live, false, false, 7200s, false},
        {"a second more", EventWire::Status::live, false, false, 7201s, true},
        {"interrupted", EventWire::Status::interrupted, false, false, 7201s, false},
        {"ended", EventWire::Status::ended, false, false, 7201s, false},
        {"a presenter on stage", EventWire::Status::live, true, false, 7201s, false},
        {"the host on stage", EventWire::Status::live, false, true, 7201s, false},
    };
    for (const auto& row : rows) {
        Panel p;
        LineupSnapshot snapshot;
        snapshot.event = anEvent(row.status);
        snapshot.presenters = {wirePresenter("p1", QStringLiteral("Ada"), std::nullopt)};
        if (row.presenterOnStage)
            snapshot.live = pitch("p1");
        p.live(snapshot);
        p.lineup.youOnStage = row.youOnStage;
        // Read after the set-up, so activity recorded by the snapshot or the stage change is
        // already in it. The moment to judge is passed in, and the clock need not move.
        const auto quietSince = p.lineup.lastActivity();
        QVERIFY2(p.model.stillGoing(quietSince + row.quiet) == row.ask, row.name);
    }
}

// One field holds the open fold, so two can never be open together. Toggling the open one closes
// it, toggling another replaces it, and toggling closed while closed changes nothing.
void TestControlPanelModel::toggle()
{
    using F = ControlPanelModel::AskingFold;
    struct Row
    {
        F before;
        F toggled;
        F after;
    };
    const Row rows[] = {
        {F::closed, F::requests, F::requests},     {F::requests, F::requests, F::closed},
        {F::requests, F::dismissed, F::dismissed}, {F::dismissed, F::requests, F::requests},
        {F::closed, F::closed, F::closed},
    };
    for (const auto& row : rows) {
        Panel p;
        p.model.askingFold = row.before;
        p.model.toggle(row.toggled);
        QCOMPARE(p.model.askingFold(), row.after);
    }
}

// Only approved phones are removed, one call each in the lineup's order: m1 and m3 go, while m2,
// which has merely asked, is left alone. With no phones nothing is sent.
void TestControlPanelModel::takeBack()
{
    Panel p;
    p.live();
    p.model.takeBack();
    QVERIFY(p.calls().filter("removeRemote").isEmpty());

    LineupSnapshot snapshot;
    snapshot.remotes = {phone("m1", Wire::Remote::Status::approved), phone("m2", Wire::Remote::Status::asked),
                        phone("m3", Wire::Remote::Status::approved)};
    p.live(snapshot);
    p.model.takeBack();
    QCOMPARE(p.calls().filter("removeRemote"), QStringList({"removeRemote(m1) t1", "removeRemote(m3) t1"}));
}

void TestControlPanelModel::bringingPeopleUp()
{
    Panel p;
    LineupSnapshot snapshot;
    snapshot.presenters = {wirePresenter("p1", QStringLiteral("Ada"), std::nullopt),
                           wirePresenter("p2", QStringLiteral("Bo"), std::nullopt)};
    snapshot.live = pitch("p1");
    p.live(snapshot);

    // The host's own screen: the live act's end is queued, the picker opens, the act starts now.
    p.clock.advance(3s);
    const QDateTime broughtUp = p.clock.wallNow();
    p.model.bringUpYou();
    QCOMPARE(p.lineup.youOnStage(), true);
    QVERIFY(p.backend.log.contains("present"));
    QCOMPARE(p.calls().filter("endPitch"), QStringList({"endPitch() t1"}));
    // Ten seconds later the act must still carry the moment noted before the call, which shows
    // that its start is stored and not taken anew at each read.
    p.clock.advance(10s);
    QVERIFY(p.model.state().act == ActState::you(std::nullopt, broughtUp));
    // A snapshot the service sent before it ended that act leaves the host on stage.
    p.live(snapshot);
    QCOMPARE(p.lineup.youOnStage(), true);

    // A presenter from the search: the host's act ends before the presenter is queued.
    p.model.search = QStringLiteral("bo");
    p.model.bringUp(QStringLiteral("p2"));
    QCOMPARE(p.lineup.youOnStage(), false);
    QVERIFY(p.model.search().isEmpty());
    QCOMPARE(p.calls().filter("bringUp"), QStringList({"bringUp(p2) t1"}));
}

// A reader of the snapshot is told of a change in any source, whatever the snapshot showed.
void TestControlPanelModel::stateReadsEverySource()
{
    // An entry touches one source the panel's snapshot depends on. To cover another source, add a
    // change for it here; a failure names the entry by its index, counted from zero.
    const std::function<void(Panel&)> changes[] = {
        [](Panel& p) { p.screens(1, std::nullopt); },
        [](Panel& p) { p.lineup.event = anEvent(EventWire::Status::interrupted); },
        [](Panel& p) { p.lineup.youOnStage = true; },
        [](Panel& p) { p.lineup.livePitch = pitch("p9"); },
        [](Panel& p) { p.lineup.presenters = {wirePresenter("p9", std::nullopt, std::nullopt)}; },
        [](Panel& p) {
            p.lineup.requests = {{"r1", "Adam", "2026-12-19T19:05:00.000Z", std::nullopt}};
        },
        [](Panel& p) {
            p.lineup.dismissed = {{"x1", "Eve", "2026-12-19T19:06:00.000Z", std::nullopt}};
        },
        [](Panel& p) { p.lineup.events = {anEvent(EventWire::Status::ended)}; },
        [](Panel& p) { p.lineup.remotes = {phone("m1", Wire::Remote::Status::asked)}; },
        [](Panel& p) { p.capture.active = true; },
        [](Panel& p) { p.stream.feed = VenueStreamModel::Feed::playing; },
        [](Panel& p) { p.auth.state = AuthModel::SignedOut{}; },
        [](Panel& p) { p.handover.step = HandoverModel::Failed{}; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        // Nothing is live on a fresh panel, so much of what the entries change would not show.
        // state() must therefore read its sources before it branches on them: one skipped by an
        // early exit would never be tracked, and its change would give no notice.
        Panel p;
        // Declared before the scope, whose callback writes to it, so it outlives the scope at the
        // end of the round.
        int notices = 0;
        TrackingScope scope([&] { ++notices; });
        scope.read([&] { (void)p.model.state(); });
        changes[i](p);
        QVERIFY2(notices == 1, qPrintable(QStringLiteral("change %1").arg(i)));
    }
}

// The panel's model and its fixture use no widgets, so a core application without a display is
// enough.
QTEST_GUILESS_MAIN(TestControlPanelModel)
#include "TestControlPanelModel.moc"
