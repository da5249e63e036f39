/*
 * Takes the assembled AppDelegate through launch, sign-in, a running event and quitting, and
 * checks that its models, windows and tray keep in step. A test that needs a delegate builds its
 * own App, mostly launches it signed in, then delivers lineup snapshots or sets model state
 * directly, settles queued work and reads the outcome with peek(). What reaches the service is
 * judged by the scripted server's requests, the beats on the socket and the recorded command
 * calls. The panel placement, ink and backdrop rules are static functions and are tested without a
 * delegate.
 */
#include "AppFixture.h"
#include "Features/Access/AccessModel.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/NameCardModel.h"
#include "Features/Venue/VenueAwake.h"
#include "Features/Venue/VenueModel.h"
#include "DesignSystem/Theme.h"
#include "Features/Venue/VenueStreamModel.h"
#include "Features/Venue/VenueWindowController.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "PanelFixture.h"
#include "Platform/Desktop/TraySystemIcon.h"
#include "Platform/Desktop/WindowLevel.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;
using Quit = AppDelegate::QuitAnswer;

// Needed for these types to serve as columns of the data tables. The macro has to stand at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(AuthModel::State)
Q_DECLARE_METATYPE(std::optional<DisplayID>)
Q_DECLARE_METATYPE(std::optional<QColor>)
Q_DECLARE_METATYPE(AppDelegate::QuitAnswer)

namespace {

// With no argument an event runs and no phone has the controls. The opposite case, no event at
// all, is written as LineupSnapshot{} in the tests.
LineupSnapshot withEvent(QList<Wire::Remote> remotes = {})
{
    LineupSnapshot snapshot;
    snapshot.event = anEvent();
    snapshot.remotes = std::move(remotes);
    return snapshot;
}

// Signed in, an event running and the venue on display 2.
bool launchLiveOnTheVenue(App& app)
{
    // Reports failure by its result, because QVERIFY expands to a bare return and cannot be used
    // in a function that returns a value.
    if (!app.launchSignedIn())
        return false;
    // Display 2 joins the list before project() names it.
    app.displays->set({appDisplay(1, true), appDisplay(2, false)});
    app.deliver(withEvent());
    app.delegate->venue().project(2);
    TestClock::settle();
    return true;
}

// Separators become "-", so one list comparison covers the texts, their order and the grouping.
QStringList texts(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions())
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// Matches the whole text and gives null when no item has it, so callers check the result before
// triggering it.
QAction* item(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Compares the path exactly; each comparison adds 0 or 1 to the count.
int requestsTo(const ScriptedServer& service, const QByteArray& path)
{
    int count = 0;
    for (const auto& request : service.requests())
        count += request.path() == path;
    return count;
}

} // namespace

class TestAppDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launchRestoresTheStoredSession();
    void launchWithoutATokenStaysSignedOut();
    void panelScreens_data();
    void panelScreens();
    void trayInk_data();
    void trayInk();
    void trayBackdropIsWhatSurroundsTheIcon();
    void statusMenuFollowsTheSignIn_data();
    void statusMenuFollowsTheSignIn();
    void signOutEndsTheSessionAndItsDenial();
    void accessDenialStopsTheSession();
    void checksRunOnlyWithoutAnEvent();
    void aVenueChangeIsOneUpdate();
    void panelLevelAndHandoverFollowTheEvent();
    void captureStopsWhenTheHostLeavesTheStage();
    void nameCardOncePerAct();
    void powerWatchReportsChangesWhileHandedOver();
    void quitWithoutAnEventEndsAtOnce();
    void quitDuringAnEventAsks_data();
    void quitDuringAnEventAsks();
    void aSecondQuitWhileOneIsPendingDoesNothing();
    void ctrlQTakesTheQuitPath();
    void terminationWithoutAskingLeavesTheEventRunning();
};

void TestAppDelegate::launchRestoresTheStoredSession()
{
    App app;
    QVERIFY(app.launchSignedIn());
    QVERIFY(app.tray && app.tray->shown);
    QVERIFY(app.delegate->panelWindow()->panel()->isVisible());
    // Comparing the whole list also shows that the socket was dialled exactly once.
    QCOMPARE(app.socket->bearers, QStringList{App::token});
    // The service was asked who the user is with the stored token.
    const auto& me = app.service.requests().first();
    QCOMPARE(me.path(), QByteArray("/v3/me"));
    QCOMPARE(me.header("Authorization"), std::optional(QByteArray("Bearer ") + App::token));
}

void TestAppDelegate::launchWithoutATokenStaysSignedOut()
{
    App app(false);
    app.delegate->applicationDidFinishLaunching();
    QVERIFY(app.until([&] { return app.secrets->calls.contains("read"); }));
    // That something does not happen cannot be waited for with a condition. After the token read,
    // 100 ms of real time gives a mistaken request or dial the chance to show up before the checks
    // below.
    QTest::qWait(100);
    TestClock::settle();
    QVERIFY(std::holds_alternative<AuthModel::SignedOut>(app.delegate->auth().state.peek()));
    QCOMPARE(app.lineup().state.peek(), LineupModel::State::Idle);
    QVERIFY(app.socket->channels.empty());
    QVERIFY(app.service.requests().isEmpty());
    QVERIFY(app.delegate->panelWindow()->panel()->isVisible());
}

void TestAppDelegate::panelScreens_data()
{
    QTest::addColumn<std::optional<DisplayID>>("screen");
    QTest::addColumn<std::optional<DisplayID>>("venue");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("no venue") << std::optional<DisplayID>(1) << std::optional<DisplayID>() << true;
    // Both values are empty and therefore equal, yet the panel is allowed: a bare comparison of
    // the two optionals would refuse it. Only a known venue that matches the screen's display
    // keeps the panel away.
    QTest::newRow("no venue, screen of no known display")
        << std::optional<DisplayID>() << std::optional<DisplayID>() << true;
    QTest::newRow("the venue's screen") << std::optional<DisplayID>(2) << std::optional<DisplayID>(2) << false;
    QTest::newRow("another screen") << std::optional<DisplayID>(1) << std::optional<DisplayID>(2) << true;
    QTest::newRow("a screen of no known display beside the venue")
        << std::optional<DisplayID>() << std::optional<DisplayID>(2) << true;
}

void TestAppDelegate::panelScreens()
{
    QFETCH(std::optional<DisplayID>, screen);
    QFETCH(std::optional<DisplayID>, venue);
    QFETCH(bool, allowed);
    // The geometry is the same for every row, so the display ID alone decides.
    const ScreenInfo info{"S", QRect(0, 0, 100, 100), QRect(0, 0, 100, 100), screen};
    QCOMPARE(AppDelegate::panelMayStandOn(info, venue), allowed);
}

void TestAppDelegate::trayInk_data()
{
    QTest::addColumn<std::optional<QColor>>("backdrop");
    QTest::addColumn<QColor>("ink");
    // Theme::ink is the light glyph colour, used on dark bars and also when the backdrop could not
    // be determined. Light backdrops get Theme::inkOnInk.
    QTest::newRow("unknown") << std::optional<QColor>() << QColor(Theme::ink);
    QTest::newRow("dark bar") << std::optional<QColor>(QColor(0x20, 0x20, 0x20)) << QColor(Theme::ink);
    // The test tray's grey, on which the light glyph had 1.28:1.
    QTest::newRow("light grey tray") << std::optional<QColor>(QColor(0xdc, 0xda, 0xd5)) << QColor(Theme::inkOnInk);
    QTest::newRow("white") << std::optional<QColor>(QColor(Qt::white)) << QColor(Theme::inkOnInk);
}

void TestAppDelegate::trayInk()
{
    QFETCH(std::optional<QColor>, backdrop);
    QFETCH(QColor, ink);
    QCOMPARE(AppDelegate::trayInk(backdrop), ink);
}

void TestAppDelegate::trayBackdropIsWhatSurroundsTheIcon()
{
    // A tray's grey around a 24-pixel icon whose glyph covers most of it in a light colour.
    QImage picture(28, 28, QImage::Format_RGB32);
    picture.fill(QColor(0xdc, 0xda, 0xd5));
    QPainter painter(&picture);
    // The icon covers pixels 2 to 25 in both directions and the glyph 3 to 24. The glyph thus
    // fills 22 x 22 = 484 of the picture's 784 pixels, more than half, so an average or the most
    // frequent colour would miss the grey. The grey has to come from the border around the icon.
    painter.fillRect(QRect(3, 3, 22, 22), QColor(Theme::ink));
    painter.end();
    QCOMPARE(TraySystemIcon::backdropOf(picture, QRect(2, 2, 24, 24)), std::optional(QColor(0xdc, 0xda, 0xd5)));
}

void TestAppDelegate::statusMenuFollowsTheSignIn_data()
{
    QTest::addColumn<AuthModel::State>("state");
    QTest::addColumn<QStringList>("items");
    // Three of the four states share this list: until the sign-in is complete there is nothing to
    // sign out of.
    const QStringList out{"Show control panel", "-", "Quit Zadizo"};
    QTest::newRow("signed out") << AuthModel::State(AuthModel::SignedOut{}) << out;
    QTest::newRow("signing in") << AuthModel::State(AuthModel::Authorizing{"ABCD"}) << out;
    QTest::newRow("failed") << AuthModel::State(AuthModel::Failed{"no"}) << out;
    QTest::newRow("signed in") << AuthModel::State(AuthModel::SignedIn{"a@b.c", "A & B"})
                               << QStringList{"Show control panel", "-", "Sign out", "-", "Quit Zadizo"};
}

void TestAppDelegate::statusMenuFollowsTheSignIn()
{
    QFETCH(AuthModel::State, state);
    QFETCH(QStringList, items);
    // Starts without a token, so that no restore is under way that could replace the state set
    // below.
    App app(false);
    app.delegate->applicationDidFinishLaunching();
    TestClock::settle();
    app.delegate->auth().state = state;
    app.tray->click(TrayClick::Secondary);
    QVERIFY(app.tray->lastMenu);
    QCOMPARE(texts(app.tray->lastMenu), items);
    app.tray->lastMenu->close();
    // A plain click shows the panel at its default place instead.
    app.delegate->panelWindow()->panel()->move(0, 500);
    app.tray->click(TrayClick::Primary);
    // Still the one menu from the secondary click: the primary click opens none.
    QCOMPARE(app.tray->popUps, 1);
    QWidget* panel = app.delegate->panelWindow()->panel();
    // The default place is 16 pixels from the right edge of the 1280-pixel screen and 8 from the
    // top. A panel 380 wide would stand at x = 1280 - 16 - 380 = 884. The panel is moved to (0,
    // 500) before each trigger, so that its return can be seen.
    const QPoint home(1280 - 16 - panel->width(), 8);
    QCOMPARE(panel->pos(), home);
    // A second start of the program does what the click does.
    panel->move(0, 500);
    QVERIFY(!app.delegate->applicationShouldHandleReopen());
    QCOMPARE(panel->pos(), home);
}

void TestAppDelegate::signOutEndsTheSessionAndItsDenial()
{
    App app;
    QVERIFY(app.launchSignedIn());
    // A denial leaves the user signed in but stops the lineup. That is the starting point here:
    // signing out then has to clear the flag as well.
    app.delegate->access().denied = true;
    TestClock::settle();
    QCOMPARE(app.lineup().state.peek(), LineupModel::State::Idle);

    app.tray->click(TrayClick::Secondary);
    QAction* signOut = item(app.tray->lastMenu, "Sign out");
    QVERIFY(signOut);
    signOut->trigger();
    app.tray->lastMenu->close();
    // The secret is erased some time after the sign-out is triggered, so the test waits for the
    // item to go before it checks the rest.
    QVERIFY(app.until([&] { return app.secrets->items.isEmpty(); }));
    QVERIFY(std::holds_alternative<AuthModel::SignedOut>(app.delegate->auth().state.peek()));
    // The next account does not start out denied.
    QCOMPARE(app.delegate->access().denied.peek(), false);
    // Withdrawing the denial must not start the lineup again, since nobody is signed in any more.
    QCOMPARE(app.lineup().state.peek(), LineupModel::State::Idle);
}

void TestAppDelegate::accessDenialStopsTheSession()
{
    App app;
    QVERIFY(app.launchSignedIn());
    app.deliver(LineupSnapshot{});
    // Live says that the lineup is being received, not that an event runs: the snapshot just
    // delivered has none.
    QCOMPARE(app.lineup().state.peek(), LineupModel::State::Live);
    app.delegate->access().denied = true;
    TestClock::settle();
    QCOMPARE(app.lineup().state.peek(), LineupModel::State::Idle);
    QVERIFY(app.socket->last().closed());
    // Signed in still: the denial stands.
    QCOMPARE(app.delegate->access().denied.peek(), true);
}

void TestAppDelegate::checksRunOnlyWithoutAnEvent()
{
    // Only the path is compared, so any host will do to build the address.
    const QByteArray manifest = UpdateModel::manifestURL(QUrl("http://x")).path().toUtf8();
    App app;
    QVERIFY(app.launchSignedIn());
    QVERIFY(app.until([&] { return requestsTo(app.service, "/v3/me") >= 2; })); // the restore and the check
    // No snapshot has arrived yet, so it is not known whether an event runs, and the version check
    // has to hold back.
    QCOMPARE(requestsTo(app.service, manifest), 0);

    app.deliver(LineupSnapshot{}); // live, no event: the version check too
    QVERIFY(app.until([&] { return requestsTo(app.service, manifest) == 1; }));
    app.deliver(withEvent());
    // Gives a mistaken check 200 ms of real time to reach the server. The baseline is taken
    // afterwards, so that late requests from the earlier phase are already counted in it.
    QTest::qWait(200);
    TestClock::settle();
    const int checks = requestsTo(app.service, "/v3/me");
    QCOMPARE(requestsTo(app.service, manifest), 1);

    app.deliver(LineupSnapshot{}); // the event is over: both again
    QVERIFY(app.until([&] { return requestsTo(app.service, manifest) == 2; }));
    // Compared with the baseline, because the number of earlier requests is only known to be at
    // least two.
    QVERIFY(app.until([&] { return requestsTo(app.service, "/v3/me") == checks + 1; }));
}

void TestAppDelegate::aVenueChangeIsOneUpdate()
{
    App app;
    QVERIFY(app.launchSignedIn());
    app.displays->set({appDisplay(1, true), appDisplay(2, false)});
    app.screens->set({{"LEFT", QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800), DisplayID(1)},
                      {"RIGHT", QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1080), DisplayID(2)}},
                     "LEFT");
    // The phone is approved from the start because the second half of the test needs someone to
    // hold the controls.
    app.deliver(withEvent({Test::phone("r1", Wire::Remote::Status::approved)}));
    TestClock::settle();
    // Taken after settling, so beats caused by the delivery itself are not charged to the
    // projection.
    const int before = app.beats();

    app.delegate->venue().project(2);
    TestClock::settle();
    // Projecting changes several states together, and the service must hear of them in one beat
    // that already carries the stage. Two beats would mean that a half-finished change had been
    // sent.
    QCOMPARE(app.beats(), before + 1);
    QVERIFY(app.socket->last().beats.back().stage);
    QVERIFY(app.delegate->venueWindow()->window() && app.delegate->venueWindow()->window()->isVisible());
    QCOMPARE(app.delegate->awake().hold.peek(), VenueAwake::Hold::held);
    // Entry 1 is RIGHT, whose display ID is the venue's, so the panel may not stand there.
    QVERIFY(!AppDelegate::panelMayStandOn(app.screens->list()[1], app.delegate->venue().displayID.peek()));

    // The computer's own screen goes while a phone holds the controls: the display list's generation and
    // the lone screen change together.
    app.displays->set({appDisplay(2, false)});
    TestClock::settle();
    QVERIFY(app.delegate->venue().holdsOnlyScreen.peek());
    // One beat for the projection and one for this change, although two of the reported values
    // have moved.
    QCOMPARE(app.beats(), before + 2);
}

void TestAppDelegate::panelLevelAndHandoverFollowTheEvent()
{
    App app;
    QVERIFY(app.launchSignedIn());
    QWidget& panel = *app.delegate->panelWindow()->panel();
    QCOMPARE(windowLevel(panel), WindowLevel::Floating);
    // The panel is raised while an event runs and comes back down when it ends, which the second
    // half checks.
    app.deliver(withEvent());
    QCOMPARE(windowLevel(panel), WindowLevel::Elevated);

    // The host opens the hand-over; the event then ends from elsewhere (a phone, its end time).
    app.api->invite = RemoteInvite{"i1", "https://example.test/r/1", "2026-12-19T21:00:00.000Z"};
    // The invitation is set before open() asks for one; with commands not held, the step has
    // reached Scan after a single settle().
    app.delegate->handover().open();
    TestClock::settle();
    QVERIFY(std::holds_alternative<HandoverModel::Scan>(app.delegate->handover().step.peek()));
    app.deliver(LineupSnapshot{});
    QCOMPARE(windowLevel(panel), WindowLevel::Floating);
    QVERIFY(std::holds_alternative<HandoverModel::Closed>(app.delegate->handover().step.peek()));
    // And no invitation is drawn for the ended event later.
    const int mints = int(app.api->calls.filter("mintRemoteInvite").size());
    // Two refresh periods pass after the count was taken, so a refresh timer still running would
    // have asked for at least one more invitation.
    app.clock.advance(HandoverModel::refreshEvery * 2);
    QCOMPARE(int(app.api->calls.filter("mintRemoteInvite").size()), mints);
}

void TestAppDelegate::captureStopsWhenTheHostLeavesTheStage()
{
    App app;
    QVERIFY(app.launchSignedIn());
    app.backend->contents["window"] = CaptureContent{QSizeF(800, 600), 1.0, QStringLiteral("window")};
    app.lineup().youOnStage = true;
    // Capture becomes active in stages: pick() asks for a choice, choose() answers it, and
    // resolving the stream's start completes it. The stream is looked up only after settle(), when
    // the queued work that creates it has run.
    app.delegate->capture().pick();
    app.backend->choose("window");
    TestClock::settle();
    app.backend->streams["window"]->resolve(Done{});
    TestClock::settle();
    QVERIFY(app.delegate->capture().active.peek());
    // Nobody calls stop here: leaving the stage has to end the capture by itself, down to the
    // backend.
    app.lineup().youOnStage = false;
    TestClock::settle();
    QVERIFY(!app.delegate->capture().active.peek());
    QVERIFY(app.backend->log.contains("stop window"));
}

void TestAppDelegate::nameCardOncePerAct()
{
    App app;
    QVERIFY(app.launchSignedIn());
    LineupSnapshot snapshot = withEvent();
    snapshot.presenters = {wirePresenter("p1", QStringLiteral("Grace"), std::nullopt)};
    snapshot.live = pitch("p1");
    app.deliver(snapshot);
    // The presenter is already live, but the card waits until the picture plays.
    QCOMPARE(app.delegate->nameCard().name.peek(), std::nullopt);
    app.delegate->stream().feed = VenueStreamModel::Feed::playing;
    TestClock::settle();
    QCOMPARE(app.delegate->nameCard().name.peek(), std::optional<QString>("Grace"));
    // By nine seconds after it appeared the card has to be gone.
    app.clock.advance(9s);
    QCOMPARE(app.delegate->nameCard().name.peek(), std::nullopt);
    // A stall and recovery within one act must not bring the card back, although the feed goes to
    // playing a second time.
    app.delegate->stream().feed = VenueStreamModel::Feed::stalled;
    TestClock::settle();
    app.delegate->stream().feed = VenueStreamModel::Feed::playing;
    TestClock::settle();
    QCOMPARE(app.delegate->nameCard().name.peek(), std::nullopt);
    // The same presenter up again is a new act.
    snapshot.live->startedAt = QStringLiteral("2026-12-19T19:30:00.000Z");
    // The presenter and the feed are as before and only the start time differs, so an act cannot
    // be told apart by its presenter alone.
    app.deliver(snapshot);
    QCOMPARE(app.delegate->nameCard().name.peek(), std::optional<QString>("Grace"));
}

void TestAppDelegate::powerWatchReportsChangesWhileHandedOver()
{
    App app;
    QVERIFY(app.launchSignedIn());
    // Off the watch's five-second grid, so its reports are told apart from the 30-second heartbeat.
    app.clock.advance(2s);
    const auto approved = Test::phone("r1", Wire::Remote::Status::approved);
    // Applies a change, moves the clock on by one watch period and counts the beats in that
    // stretch that fall on a multiple of five seconds. Each stretch starts off the grid, at 3, 8,
    // 13 s and so on, and so contains exactly one check. Beats sent at once on a change, for
    // example at 8 s, do not count.
    const auto step = [&](std::function<void()> change) {
        if (change)
            change();
        const auto from = app.clock.elapsed();
        app.clock.advance(AppDelegate::macWatchPeriod);
        const auto& beats = app.socket->last().beats;
        return int(std::count_if(beats.begin(), beats.end(), [&](const FakeChannel::Beat& beat) {
            return beat.at > from && beat.at % AppDelegate::macWatchPeriod == 0s;
        }));
    };
    app.deliver(withEvent());
    app.clock.advance(1s); // t = 3 s; the first check is at 5 s
    QCOMPARE(step(nullptr), 0); // not handed over
    app.deliver(withEvent({approved}));
    // Reports although the reading has not changed since the launch: the service has not heard it
    // for this hand-over yet. This is the check at 10 s; the one at 15 s then stays silent.
    QCOMPARE(step(nullptr), 1); // handed over: the first check reports
    QCOMPARE(step(nullptr), 0);
    QCOMPARE(step([&] { app.power->set({false, false}); }), 1); // the cable pulled
    QCOMPARE(step([&] { app.power->set({false, true}); }), 1);  // the lid closed
    // A reading that turns unknown counts as a change too. This stretch runs from 28 to 33 s and
    // also holds the heartbeat at 32 s, which step() leaves out because 32 is not a multiple of
    // five.
    QCOMPARE(step([&] { app.power->set({std::nullopt, true}); }), 1); // unreadable
    QCOMPARE(step(nullptr), 0);
    app.deliver(withEvent()); // the phone gave the controls back
    // The power state does change here, but with no phone in control the check at 40 s reports
    // nothing.
    QCOMPARE(step([&] { app.power->set({true, false}); }), 0);
    // The 30-second heartbeat kept its own beat meanwhile.
    const auto& beats = app.socket->last().beats;
    QVERIFY(std::any_of(beats.begin(), beats.end(), [](const FakeChannel::Beat& b) { return b.at == 32s; }));
}

void TestAppDelegate::quitWithoutAnEventEndsAtOnce()
{
    App app;
    QVERIFY(app.launchSignedIn());
    app.deliver(LineupSnapshot{});
    app.delegate->terminate();
    // Read without settling first: with no event to ask about, the exit happens inside
    // terminate().
    QCOMPARE(app.exits, 1);
    QVERIFY(!app.delegate->quitAlert());
}

void TestAppDelegate::quitDuringAnEventAsks_data()
{
    // These are object names, by which the test finds the buttons, not their labels.
    QTest::addColumn<QString>("button");
    QTest::addColumn<AppDelegate::QuitAnswer>("answer");
    QTest::addColumn<int>("exits");
    QTest::addColumn<bool>("ended");
    QTest::newRow("end event and quit") << "endEventAndQuitButton" << Quit::endEventAndQuit << 1 << true;
    QTest::newRow("just quit") << "justQuitButton" << Quit::justQuit << 1 << false;
    QTest::newRow("cancel") << "cancelButton" << Quit::cancel << 0 << false;
}

void TestAppDelegate::quitDuringAnEventAsks()
{
    QFETCH(QString, button);
    QFETCH(AppDelegate::QuitAnswer, answer);
    QFETCH(int, exits);
    QFETCH(bool, ended);
    App app;
    QVERIFY(launchLiveOnTheVenue(app));
    // Keeps commands unanswered, so the test can look at the moment between asking the service to
    // end the event and its reply.
    app.api->hold = true;

    app.delegate->terminate();
    QMessageBox* alert = app.delegate->quitAlert();
    QVERIFY(alert);
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->text(), QString("Quit Zadizo: end the event too?"));
    QCOMPARE(alert->informativeText(),
             QString("End event and quit closes every presenter link and the join code. Just quit leaves the "
                     "event running: presenters see \u201chang tight\u201d, and it carries on when you're back "
                     "within 30 minutes."));
    QCOMPARE(alert->parentWidget(), app.delegate->panelWindow()->panel());
    // The panel is itself elevated during an event, so the question needs the same level to stay
    // visible in front of it.
    QCOMPARE(windowLevel(*alert), WindowLevel::Elevated);
    auto* clicked = alert->findChild<QPushButton*>(button);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(AppDelegate::answerOf(*alert), answer);
    TestClock::settle();

    QCOMPARE(app.api->calls.filter("endEvent").size(), ended ? 1 : 0);
    if (ended) {
        // Not before the service has answered the end.
        QCOMPARE(app.exits, 0);
        // The hold on sleep lasts as long as the exit is pending and is not given up when the
        // button is clicked.
        QCOMPARE(app.delegate->awake().hold.peek(), VenueAwake::Hold::held);
        app.api->releaseAll();
    }
    QCOMPARE(app.exits, exits);
    // The hold goes together with the exit: released in both rows that quit, kept after a cancel.
    QCOMPARE(app.delegate->awake().hold.peek(), exits ? VenueAwake::Hold::released : VenueAwake::Hold::held);
    if (!exits) {
        // Cancelled: the next request asks again.
        app.delegate->terminate();
        QVERIFY(app.delegate->quitAlert() && app.delegate->quitAlert()->isVisible());
        // Closes the second question, so none is left open when the App is torn down.
        app.delegate->quitAlert()->reject();
    }
}

void TestAppDelegate::aSecondQuitWhileOneIsPendingDoesNothing()
{
    App app;
    QVERIFY(app.launchSignedIn());
    app.deliver(withEvent());
    app.api->hold = true;
    app.delegate->terminate();
    // A QPointer turns null if the alert is deleted, so a new alert at the same address could not
    // pass for the first.
    QPointer<QMessageBox> first = app.delegate->quitAlert();
    app.delegate->terminate();
    QCOMPARE(app.delegate->quitAlert(), first.data());
    // Counts the message boxes on screen, because quitAlert() names only one and would not reveal
    // a second. The cast gives null for other windows, which then add nothing.
    const auto alerts = [] {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            count += qobject_cast<QMessageBox*>(window) && window->isVisible();
        return count;
    };
    QCOMPARE(alerts(), 1);
    first->findChild<QPushButton*>("endEventAndQuitButton")->click();
    TestClock::settle();
    // Waiting for the end: the panel's close button and the tray's item change nothing.
    app.delegate->panelWindow()->panel()->close();
    app.delegate->terminate();
    TestClock::settle();
    QCOMPARE(alerts(), 0);
    // Neither closing the panel nor the repeated terminate() may send a second end command while
    // the first is unanswered.
    QCOMPARE(app.api->calls.filter("endEvent").size(), 1);
    app.api->releaseAll();
    // One exit for the four quit requests made in this test.
    QCOMPARE(app.exits, 1);
}

void TestAppDelegate::ctrlQTakesTheQuitPath()
{
    App app;
    QVERIFY(app.launchSignedIn());
    QWidget* panel = app.delegate->panelWindow()->panel();
    app.deliver(withEvent());
    // With an event running the shortcut has to ask first, just as terminate() does, and a cancel
    // leaves the panel open.
    QTest::keyClick(panel, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(app.delegate->quitAlert() && app.delegate->quitAlert()->isVisible());
    QCOMPARE(app.exits, 0);
    app.delegate->quitAlert()->findChild<QPushButton*>("cancelButton")->click();
    QCOMPARE(app.exits, 0);
    QVERIFY(panel->isVisible());

    app.deliver(LineupSnapshot{});
    // The same key with the event over exits at once, which brings the count from 0 to 1.
    QTest::keyClick(panel, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(app.exits, 1);
}

void TestAppDelegate::terminationWithoutAskingLeavesTheEventRunning()
{
    App app;
    // The venue is in use here so that there is a hold on sleep whose release can be checked.
    QVERIFY(launchLiveOnTheVenue(app));
    // Even with the question open, as when the session ends under it.
    app.delegate->terminate();
    QVERIFY(app.delegate->quitAlert());
    // Goes ahead without an answer to the open question, and sends no end command, so the event
    // carries on at the service.
    app.delegate->terminateWithoutAsking();
    QCOMPARE(app.exits, 1);
    QCOMPARE(app.delegate->awake().hold.peek(), VenueAwake::Hold::released);
    QVERIFY(app.api->calls.filter("endEvent").isEmpty());
    // The desktop session ending: quitting asks nothing, and leaves the event running too.
    App ending;
    // A second App is used because the first has already counted its exit.
    QVERIFY(ending.launchSignedIn());
    ending.deliver(withEvent());
    ending.delegate->sessionEnding();
    // Closing the panel counts as a request to quit. After sessionEnding() it leads straight to
    // the exit, even though an event is running.
    ending.delegate->panelWindow()->panel()->close();
    QCOMPARE(ending.exits, 1);
    QVERIFY(!ending.delegate->quitAlert());
    QVERIFY(ending.api->calls.filter("endEvent").isEmpty());
}

// Creates a QApplication, which the widgets, menus and simulated input need, and runs the slots.
QTEST_MAIN(TestAppDelegate)

#include "TestAppDelegate.moc"
