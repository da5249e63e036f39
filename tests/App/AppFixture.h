/*
 * Assembles a complete AppDelegate on top of test doubles and keeps handles to them, so that a
 * test can drive and inspect the program from outside. The constructor fills an AppPlatform and
 * moves it into the delegate but does not launch it; the test does that, through launchSignedIn()
 * or applicationDidFinishLaunching(). After that a test changes a fake, a model or the lineup,
 * lets queued work run with TestClock::settle() or until(), and reads the result. The destructor
 * answers whatever is still held before the delegate goes.
 */
#pragma once

#include "App/AppConfig.h"
#include "App/AppDelegate.h"
#include "FakeCaptureBackend.h"
#include "FakeCompositing.h"
#include "FakeDisplays.h"
#include "FakeInhibitors.h"
#include "FakePowerSource.h"
#include "FakeScreens.h"
#include "FakeSecretStore.h"
#include "FakeTrayIcon.h"
#include "FakeUrlOpener.h"
#include "Features/Auth/AuthModel.h"
#include "Features/Lineup/LineupModel.h"
#include "LineupFakes.h"
#include "ScriptedServer.h"
#include "TestClock.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

// The delegate over fakes of the desktop and the session, with a scripted service that knows one signed-in
// user: what the delegate's own tests run on.
namespace Zadizo::Test {

// The built-in display is 1280x800 at the origin and the other one 1920x1080 starting at x = 1280,
// so they stand side by side. The position depends on builtIn alone: two displays of the same kind
// would overlap.
inline OnlineDisplay appDisplay(DisplayID id, bool builtIn)
{
    return {id, builtIn ? QStringLiteral("Built-in") : QStringLiteral("Venue"),
            QRect(builtIn ? 0 : 1280, 0, builtIn ? 1280 : 1920, builtIn ? 800 : 1080), builtIn, false};
}

struct App
{
    static constexpr char token[] = "stored-token";

    TestClock clock;
    ScriptedServer service;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakePowerSource> power = std::make_shared<FakePowerSource>();
    std::shared_ptr<FakeSocket> socket = std::make_shared<FakeSocket>(clock);
    std::shared_ptr<FakeCommands> api = std::make_shared<FakeCommands>();
    // Borrowed pointers: the platform owns these fakes, so they are good only while the delegate
    // lives. tray and backend stay null until the matching factory has run.
    FakeDisplays* displays = nullptr;
    FakeInhibitors* inhibitors = nullptr;
    FakeScreens* screens = nullptr;
    FakeTrayIcon* tray = nullptr;
    FakeCaptureBackend* backend = nullptr;
    FakeUrlOpener* opener = nullptr;
    QTemporaryDir settingsDir;
    int exits = 0;
    std::unique_ptr<AppDelegate> delegate;

    // Pass false to start with an empty secret store, which leaves nobody to sign in at launch.
    explicit App(bool storedToken = true)
    {
        service.setDefault(ScriptedReply::json(
            200, R"({"user":{"email":"ada@example.test","name":"Ada Lovelace"},"access":true})"));
        // A token store reads its item once, when it is made, so the token has to be in place
        // before the delegate is constructed.
        if (storedToken)
            secrets->items[{AppConfig::keychainService, AppConfig::keychainAccount}] = token;
        // On mains power with the lid open; the power test moves on from this reading.
        power->reading = PowerReading{true, false};

        AppPlatform platform;
        platform.apiBaseURL = service.url();
        platform.clock = &clock;
        platform.secrets = secrets;
        platform.power = power;
        auto ownOpener = std::make_unique<FakeUrlOpener>();
        // The pointer is taken before the move, which leaves ownOpener null. The same pattern
        // repeats for the other fakes below.
        opener = ownOpener.get();
        platform.opener = std::move(ownOpener);
        platform.network = std::make_unique<QNetworkAccessManager>();
        auto ownDisplays = std::make_unique<FakeDisplays>();
        displays = ownDisplays.get();
        displays->displays = {appDisplay(1, true)};
        platform.displays = std::move(ownDisplays);
        auto ownInhibitors = std::make_unique<FakeInhibitors>();
        inhibitors = ownInhibitors.get();
        platform.inhibitors = std::move(ownInhibitors);
        auto ownScreens = std::make_unique<FakeScreens>(
            QList<ScreenInfo>{{"LEFT", QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800), DisplayID(1)}},
            QStringLiteral("LEFT"));
        screens = ownScreens.get();
        platform.screens = std::move(ownScreens);
        platform.compositing = std::make_unique<FakeCompositing>();
        platform.settings =
            std::make_unique<QSettings>(settingsDir.filePath(QStringLiteral("app.ini")), QSettings::IniFormat);
        // This factory and the next capture this, so the App has to stay at the address where it
        // was constructed. A repeated call would make tray point at the newest icon.
        platform.makeTray = [this] {
            auto icon = std::make_unique<FakeTrayIcon>();
            tray = icon.get();
            return icon;
        };
        platform.makeCapture = [this](X11CaptureBackend::Desktop) -> std::unique_ptr<CaptureBackend> {
            auto fake = std::make_unique<FakeCaptureBackend>();
            backend = fake.get();
            return fake;
        };
        // Returns no page, so tests set the stream model's feed by hand.
        platform.pages = [](VenuePage::Hooks) { return std::unique_ptr<VenuePage>(); };
        platform.socket = socket;
        platform.commands = api;
        // Counts instead of ending the process, so a test can look at the state after a quit and
        // notice a second exit.
        platform.exit = [this] { ++exits; };

        AppViews views;
        views.panel = [](AppDelegate&, const PanelContext&) {
            auto* content = new QWidget();
            content->setMinimumSize(380, 300);
            return content;
        };
        delegate = std::make_unique<AppDelegate>(std::move(platform), std::move(views));
    }

    // The order matters: the lineup stops first, then held commands and capture requests are
    // answered, and settle() runs what follows from them while the delegate still exists. The
    // second settle() runs what its destruction has queued.
    ~App()
    {
        delegate->lineup().stop();
        api->releaseAll();
        if (backend)
            backend->resolveAll();
        TestClock::settle();
        delegate.reset();
        TestClock::settle();
    }

    LineupModel& lineup() { return delegate->lineup(); }

    // Runs what the network and the main queue have to do until the condition holds.
    bool until(const std::function<bool()>& condition, int ms = 5000)
    {
        // Real time, not the TestClock, because replies come over an actual network connection.
        // The condition is tested before the time limit, so one that already holds returns at once
        // without running anything.
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QTest::qWait(5);
            TestClock::settle();
        }
        return true;
    }

    // Launches and waits for the stored session to be restored and the socket dialled.
    bool launchSignedIn()
    {
        // Waits for a channel as well as for the sign-in, because deliver() pushes into the latest
        // channel and needs one to exist.
        delegate->applicationDidFinishLaunching();
        return until([&] {
            return std::holds_alternative<AuthModel::SignedIn>(delegate->auth().state.peek()) &&
                   !socket->channels.empty();
        });
    }

    // The service sends this lineup; an absent event means none runs.
    void deliver(LineupSnapshot snapshot)
    {
        socket->last().push(HostFrame{std::move(snapshot)});
        TestClock::settle();
    }
    // Counts on the newest channel only, so a redial would start again from zero.
    int beats() const { return socket->channels.empty() ? 0 : int(socket->channels.back()->beats.size()); }
};

} // namespace Zadizo::Test
