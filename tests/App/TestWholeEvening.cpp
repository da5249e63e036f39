/*
 * Drives the real AppDelegate through one event, from a session restored out of the keyring to
 * quitting from the tray. The slots run in declaration order and share one server, one app and the
 * guests, so later slots rely on the state that earlier ones left. Input goes in through widget
 * events, through X with xdotool, through direct model calls and through guest processes. Results
 * are read from the models, the widgets, grabs of the desktop and the server's own host list.
 * Effects cross processes and arrive late, so the steps poll for them.
 */
#include "App/AppConfig.h"
#include "App/AppDelegate.h"
#include "CapturePattern.h"
#include "Features/Auth/AuthModel.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/VenueAwake.h"
#include "Features/Venue/VenueModel.h"
#include "Features/Venue/VenueStreamModel.h"
#include "Features/Venue/VenueWindowController.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "MenuBarShell/StatusItemController.h"
#include "PixelCounts.h"
#include "Platform/System/KeychainSecretStore.h"
#include "ServerProcess.h"
#include "Services/TokenStore.h"
#include "WebEngineTestMain.h"
#include "XDesktop.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include <cstring>

using namespace Zadizo;
using Zadizo::Test::ServerProcess;
using Zadizo::Test::changed;
using Zadizo::Test::lit;

namespace {

// An upper limit for polling, not a delay: the QTRY macros go on as soon as their condition holds.
constexpr int waitMs = 30000;
// The monitors stand side by side: right begins at x 1280, where left ends, which makes a desktop
// 1280 + 1920 = 3200 pixels wide.
const QRect left(0, 0, 1280, 800);
const QRect right(1280, 0, 1920, 1080);

// A guest in headless Chromium: a presenter's page or a phone's, driven by a script of tests/web.
class Guest
{
public:
    Guest(const QString& script, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Output is collected only while the event loop runs, so a caller has to poll said with a
        // QTRY macro.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_said += m_process.readAllStandardOutput(); });
        m_process.start(QStringLiteral(ZADIZO_NODE), QStringList{script} + arguments);
    }
    ~Guest()
    {
        // Closing the script's standard input comes first, with 15 seconds for it to end by itself
        // before it is killed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(15000))
            m_process.kill();
    }
    // Searches all output since the start: a word once printed stays said, and a repeat can't be
    // told from the first time.
    bool said(const QByteArray& word) const { return m_said.contains(word); }
    // The rest of the line after word.
    QByteArray after(const QByteArray& word) const
    {
        const qsizetype at = m_said.indexOf(word);
        return at < 0 ? QByteArray() : m_said.mid(at + word.size()).split('\n').first().trimmed();
    }

private:
    QProcess m_process;
    QByteArray m_said;
};

template<class T = QWidget> T* named(QWidget* root, const QString& name)
{
    // Object names repeat, as bringUpButton does in the queue rows and the host row, so root
    // narrows the search and hidden matches are passed over. Null means that nothing visible has
    // the name, which lets callers poll on the result.
    for (T* widget : root->findChildren<T*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// What UPower says after the charger is pulled: on battery, the line power offline.
void unplug()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    const QString service = QStringLiteral("org.freedesktop.UPower");
    auto set = QDBusMessage::createMethodCall(service, "/org/freedesktop/UPower",
                                              "org.freedesktop.DBus.Properties", "Set");
    // Properties.Set takes its value as a D-Bus variant. Without the QDBusVariant wrapper the
    // value would travel as a plain boolean and the call's signature would not match.
    set.setArguments({service, "OnBattery", QVariant::fromValue(QDBusVariant(true))});
    QCOMPARE(bus.call(set).type(), QDBusMessage::ReplyMessage);
    auto offline = QDBusMessage::createMethodCall(service, "/org/freedesktop/UPower",
                                                  "org.freedesktop.DBus.Mock", "SetDeviceProperties");
    offline.setArguments({QVariant::fromValue(QDBusObjectPath("/org/freedesktop/UPower/devices/line_power_AC")),
                          QVariantMap{{"Online", false}}});
    QCOMPARE(bus.call(offline).type(), QDBusMessage::ReplyMessage);
}

} // namespace

// A whole evening run from the tray, as a host would: under a real window manager on the two-monitor test
// display, against the real service, with the presenter and the phone in headless Chromium.
class TestWholeEvening : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    QString m_token;
    std::unique_ptr<AppDelegate> m_app;
    int m_exits = 0;
    int m_shots = 0;
    std::unique_ptr<Guest> m_presenter;
    std::unique_ptr<Guest> m_phone;
    std::unique_ptr<Test::PatternProcess> m_slides;

    QWidget* panel() const { return m_app->panelWindow()->panel(); }
    // Looked up on each call, because the window may not exist before a display is projected;
    // connectsTheVenueScreen tests it for null first.
    QWidget* venueRoot() const { return m_app->venueWindow()->window(); }
    LineupModel& lineup() const { return m_app->lineup(); }

    // The whole desktop, both monitors, as the step left it.
    void shot(const QString& step)
    {
        // Lets pending events and painting reach the screen before the grab.
        QTest::qWait(300);
        const QString dir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(dir);
        // Window 0 is the X root window, so the picture holds both monitors and whatever other
        // processes show there.
        const QImage desktop = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 3200, 1080).toImage();
        // The number is padded to two digits so that the files sort in step order: the first call,
        // with "restored", writes evening-01-restored.png.
        QVERIFY(desktop.save(QStringLiteral("%1/evening-%2-%3.png").arg(dir).arg(++m_shots, 2, 10, QChar('0')).arg(step)));
    }
    QImage onScreen(const QRect& area) const
    {
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    // Through X, as the host's pointer would: over the widget, then a click.
    void pointAt(QWidget* widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        Test::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    void click(QWidget* widget)
    {
        // The panel animates its height as its content changes: click once the button holds still.
        QRect last;
        // The lambda runs once per poll, and last lives outside it to carry the previous geometry
        // over. The first poll compares with an empty rectangle, so at least two polls are needed
        // before a shown button counts as still.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QRect now(widget->mapToGlobal(QPoint()), widget->size());
                const bool still = now == last;
                last = now;
                return still;
            }(),
            waitMs);
        pointAt(widget);
        Test::xdotool({"click", "1"});
    }
    void click(const QString& name)
    {
        QAbstractButton* button = nullptr;
        // The lookup is repeated on each poll, so a button that appears or becomes enabled late is
        // still found. The check for null comes before isEnabled.
        QTRY_VERIFY_WITH_TIMEOUT((button = named<QAbstractButton>(panel(), name)) && button->isEnabled(), waitMs);
        click(button);
    }
    // The rows of a kind, top to bottom as they show.
    QList<QWidget*> rows(const QString& kind)
    {
        QList<QWidget*> shown;
        for (QWidget* row : panel()->findChildren<QWidget*>(kind))
            if (row->isVisible())
                shown << row;
        // findChildren follows the object tree, not the layout, so the rows are ordered by their
        // height on the screen. Tests can then index them as the host sees them.
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        return shown;
    }
    void type(const QString& field, const QString& text)
    {
        QWidget* holder = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((holder = named(panel(), field)), waitMs);
        // The name belongs to a surrounding widget; findChild looks only at descendants, so the
        // line edit has to sit inside it. The closing Return submits the text.
        auto* edit = holder->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    std::optional<LineupSnapshot::Presenter> presenter(const std::function<bool(const LineupSnapshot::Presenter&)>& is)
    {
        // Gives a copy of the first match. The empty optional counts as false, so a call can stand
        // directly in a QTRY condition.
        for (const auto& p : lineup().presenters.peek())
            if (is(p))
                return p;
        return std::nullopt;
    }
    QString hostList()
    {
        // Asks the server's own command instead of the app, so the answer shows what the service
        // knows of the host.
        QString out;
        m_server.command({"host", "list"}, {}, &out);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Pictures of an earlier run go first; otherwise a run that stops halfway would leave old
        // and new steps mixed.
        const QDir output(qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath()));
        for (const QString& old : output.entryList({"evening-*.png"}))
            QFile::remove(output.filePath(old));
        QVERIFY(m_server.addHost("ann@example.org", "Ann Host", "correct horse"));
        QVERIFY(m_server.start());
        m_token = m_server.signIn("ann@example.org", "correct horse");
        QVERIFY(!m_token.isEmpty());
        // Signed in before: the session waits in the keyring.
        {
            TokenStore stored(AppConfig::keychainService, AppConfig::keychainAccount,
                              std::make_shared<KeychainSecretStore>());
            // Saving completes later. The store must stay alive until whenSettled reports, and the
            // app must not start before that, or it might find no session.
            bool settled = false;
            stored.save(m_token);
            stored.whenSettled([&] { settled = true; });
            QTRY_VERIFY_WITH_TIMEOUT(settled, waitMs);
        }
        // Set before the app is built, so that the address is in place whenever the app reads it.
        qputenv(AppConfig::environmentVariable, m_server.url().toString().toUtf8());
        // By default Qt ends the event loop when the last window closes, which would cut the test
        // short.
        QApplication::setQuitOnLastWindowClosed(false);
        AppPlatform platform = AppPlatform::desktop();
        // The app's exit is replaced by a counter, so the quit path can run to its end while this
        // process lives on to check it.
        platform.exit = [this] { ++m_exits; };
        m_app = std::make_unique<AppDelegate>(std::move(platform), AppViews::standard());
    }

    void cleanupTestCase()
    {
        // The guests and the slides window go before the app they are connected to. The waits run
        // the event loop, so work begun by stop can finish while the app still exists, and
        // deferred deletions can happen after it is gone. m_app is null if initTestCase stopped
        // before creating it.
        m_presenter.reset();
        m_phone.reset();
        m_slides.reset();
        if (m_app)
            lineup().stop();
        QTest::qWait(500);
        m_app.reset();
        QTest::qWait(200);
    }

    void restoresTheSessionFromTheKeyring()
    {
        m_app->applicationDidFinishLaunching();
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<AuthModel::SignedIn>(m_app->auth().state.peek()), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lineup().state.peek(), LineupModel::State::Live, waitMs);
        QVERIFY(panel()->isVisible());
        QVERIFY(left.contains(panel()->geometry()));
        // A tool window that stays off the task bar: the counterpart of having no Dock icon.
        QTRY_VERIFY(Test::windowProperty(*panel(), "_NET_WM_STATE", XCB_ATOM_ATOM)
                        .contains(Test::atom("_NET_WM_STATE_SKIP_TASKBAR")));
        // The icon stands out against the tray's light grey: drawn dark.
        const TrayIcon& tray = m_app->statusItem()->tray();
        // The icon may not be placed yet: an empty rectangle, or one at the screen's left edge, is
        // waited out before any pixels are read.
        QTRY_VERIFY_WITH_TIMEOUT(!tray.geometry().isEmpty() && tray.geometry().x() > 0, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage icon = onScreen(tray.geometry());
                int dark = 0;
                // Each pixel with a grey value below 80 adds one, and more than an eighth of the
                // area must be dark. For an icon of 24 by 24, 576 pixels, that means more than 72.
                for (int y = 0; y < icon.height(); ++y)
                    for (int x = 0; x < icon.width(); ++x)
                        dark += qGray(icon.pixel(x, y)) < 80;
                return dark > icon.width() * icon.height() / 8;
            }(),
            waitMs);
        shot("restored");
    }

    void connectsTheVenueScreen()
    {
        // Both test monitors count as external, and the preview offers the first: RIGHT is chosen as the
        // pill's menu would.
        std::optional<DisplayID> venue;
        // Display ids are assigned at run time, so the monitor is recognised by its bounds, which
        // start at x 1280.
        for (const auto& display : m_app->displays().online())
            if (display.bounds == right)
                venue = display.id;
        QVERIFY(venue);
        m_app->venue().project(*venue);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->venueWindow()->window() && m_app->venueWindow()->window()->isVisible(),
                                 waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->venueWindow()->window()->geometry(), right, waitMs);
        QVERIFY(left.contains(panel()->geometry()));
        shot("venue-connected");
    }

    void launchesAnEvent()
    {
        auto* audience = named<QCheckBox>(panel(), "audienceCheckbox");
        QVERIFY(audience);
        QTest::mouseClick(audience, Qt::LeftButton);
        // The model must have taken the tick before the name is entered, because the Return in
        // type launches the event with the settings of that moment. The check of audienceJoining
        // on the launched event depends on this order.
        QTRY_VERIFY(m_app->controlPanel().audienceJoining.peek());
        type("nameField", "Demo night");
        QTRY_VERIFY_WITH_TIMEOUT(lineup().event.peek() && lineup().event.peek()->name == "Demo night", waitMs);
        QCOMPARE(lineup().event.peek()->status, EventWire::Status::live);
        QVERIFY(lineup().event.peek()->audienceJoining);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->awake().hold.peek(), VenueAwake::Hold::held, waitMs);
        shot("launched");
    }

    void invitesAPresenter()
    {
        // Carol never connects in this test, but her entry stays in the queue and makes Dave's row
        // the second one later.
        type("searchField", "carol@example.org");
        QTRY_VERIFY_WITH_TIMEOUT(presenter([](const auto& p) { return p.email == "carol@example.org"; }), waitMs);
        shot("invited");
    }

    void admitsARequestFromTheJoinPage()
    {
        const QString join = lineup().event.peek()->joinUrl;
        m_presenter = std::make_unique<Guest>(QStringLiteral(ZADIZO_PRESENT_SCRIPT),
                                              QStringList{join, "--ask", "Dave Guest"});
        // The guest's word and the host's request list are checked separately: the first shows
        // that the page has asked, the second that the request has come through to the app.
        QTRY_VERIFY_WITH_TIMEOUT(m_presenter->said("asked"), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lineup().requests.peek().size(), 1, waitMs);
        // The request rows become visible once the fold is open, and rows counts only visible
        // ones.
        click("requestsFold");
        QTRY_COMPARE_WITH_TIMEOUT(rows("RequestRow").size(), 1, waitMs);
        shot("request");
        click("admitButton");
        QTRY_VERIFY_WITH_TIMEOUT(m_presenter->said("sharing"), waitMs);
        // Sharing on the guest's side is not enough. The next slot brings Dave up, so the lineup
        // has to list him as ready first.
        QTRY_VERIFY_WITH_TIMEOUT(presenter([](const auto& p) {
                                     return p.name == "Dave Guest" &&
                                            p.status == LineupSnapshot::Presenter::Status::ready;
                                 }),
                                 waitMs);
    }

    void bringsUpThePresenterOnTheVenueScreen()
    {
        // Carol, invited first, waits ahead of Dave.
        QList<QWidget*> queue;
        QTRY_COMPARE_WITH_TIMEOUT((queue = rows("QueueRow")).size(), 2, waitMs);
        // The pointer rests on the row before the button is looked up, since named passes over a
        // button that is still hidden.
        pointAt(queue[1]);
        QAbstractButton* bringUp = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bringUp = named<QAbstractButton>(queue[1], "bringUpButton")), waitMs);
        click(bringUp);
        QTRY_VERIFY_WITH_TIMEOUT(lineup().livePitch.peek(), waitMs);
        // The live pitch carries only an id, so the name is found through the presenter list. It
        // must be Dave, from row index 1, and not Carol, who is ahead of him.
        QCOMPARE(presenter([&](const auto& p) { return p.id == lineup().livePitch.peek()->presenterId; })->name,
                 std::optional<QString>("Dave Guest"));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->stream().feed.peek(), VenueStreamModel::Feed::playing, waitMs);
        QImage first;
        QImage second;
        // Two grabs of the right monitor, 500 ms apart, are compared on each poll. Of its 1920 by
        // 1080 pixels more than 207,360 must be lit, and more than 100 must differ, so neither a
        // dark screen nor a frozen picture passes.
        QTRY_VERIFY_WITH_TIMEOUT((first = onScreen(right), QTest::qWait(500), second = onScreen(right),
                                  lit(first) > first.width() * first.height() / 10 && changed(first, second) > 100),
                                 waitMs);
        shot("presenter-on-stage");
    }

    void showsTheJoinCode()
    {
        click("qrButton");
        // First the model's state, then the card itself in the venue window: either could change
        // without the other.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->controlPanel().joinShowing(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(named(venueRoot(), "JoinCard"), waitMs);
        shot("join-code");
    }

    void putsTheHostsOwnWindowOnStage()
    {
        m_slides = std::make_unique<Test::PatternProcess>("Slides", QRect(80, 120, 640, 400));
        QVERIFY(m_slides->ready);
        QWidget* you = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((you = named(panel(), "HostRow")), waitMs);
        // Searched inside the host's row, because the queue rows have buttons of the same name.
        click(named<QAbstractButton>(you, "bringUpButton"));
        QDialog* picker = nullptr;
        // The picker is a top-level window and not part of the panel, so it is searched among all
        // top-level widgets and recognised by its class name.
        QTRY_VERIFY_WITH_TIMEOUT((picker = [] {
                                     for (QWidget* w : QApplication::topLevelWidgets())
                                         if (w->inherits("Zadizo::CapturePickerDialog") && w->isVisible())
                                             return qobject_cast<QDialog*>(w);
                                     return static_cast<QDialog*>(nullptr);
                                 }()),
                                 waitMs);
        auto* windows = picker->findChild<QListWidget*>("captureWindows");
        // The list may fill after the dialog opens, so the entry is awaited before it is selected.
        QTRY_VERIFY_WITH_TIMEOUT(!windows->findItems("Slides", Qt::MatchExactly).isEmpty(), waitMs);
        windows->setCurrentItem(windows->findItems("Slides", Qt::MatchExactly).first());
        shot("picker");
        QTest::mouseClick(picker->findChild<QAbstractButton*>("captureShare"), Qt::LeftButton);
        // The capture has to start, the lineup has to name the host as on stage, and the view has
        // to appear in the venue window.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->capture().active.peek(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(lineup().youOnStage.peek(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(named(venueRoot(), "screenCaptureView"), waitMs);
        shot("host-on-stage");
    }

    void handsTheControlsToAPhone()
    {
        click("phoneButton");
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<HandoverModel::Scan>(m_app->handover().step.peek()), waitMs);
        // std::get throws if the variant holds another step, so the wait for Scan has to come
        // first.
        const QString invitation = std::get<HandoverModel::Scan>(m_app->handover().step.peek()).url;
        shot("scan");
        m_phone = std::make_unique<Guest>(QStringLiteral(ZADIZO_PHONE_SCRIPT), QStringList{invitation, "Ann's phone"});
        QTRY_VERIFY_WITH_TIMEOUT(m_phone->said("code "), waitMs);
        QWidget* code = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((code = named(panel(), "phoneCode")), waitMs);
        auto* acknowledge = named<QCheckBox>(panel(), "acknowledgeCheckbox");
        QVERIFY(acknowledge);
        // The tick comes before handOverButton, and click waits until that button is enabled.
        QTest::mouseClick(acknowledge, Qt::LeftButton);
        shot("check");
        click("handOverButton");
        QTRY_VERIFY_WITH_TIMEOUT(lineup().handedOver(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_phone->said("controls"), waitMs);
        shot("handed-over");
    }

    void theHeartbeatCarriesTheBattery()
    {
        // The faster battery report is tied to a phone holding the controls, so the slot stops
        // here if the hand-over did not happen.
        QVERIFY(lineup().handedOver());
        // The starting value is checked too; otherwise a battery reading already present would
        // pass for the effect of unplug.
        QVERIFY(hostList().contains("power on"));
        unplug();
        // The power watch looks every five seconds while a phone holds the controls; the regular heartbeat
        // would take up to thirty.
        QTRY_VERIFY_WITH_TIMEOUT(hostList().contains("power battery"), 15000);
    }

    void endsTheEventFromTheQuitAlert()
    {
        const QRect icon = m_app->statusItem()->tray().geometry();
        Test::xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y())});
        // X button 3 is the right button, sent to the tray icon at its place on the screen.
        Test::xdotool({"click", "3"});
        QMenu* menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = m_app->statusItem()->openMenu()) && menu->isVisible(), waitMs);
        QStringList items;
        // Separators are written as "-", so the comparison covers the grouping and order of the
        // entries as well as their texts.
        for (const QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, (QStringList{"Show control panel", "-", "Sign out", "-", "Quit Zadizo"}));
        shot("tray-menu");
        // The comparison above has shown that the last entry is the quit action.
        QAction* quit = menu->actions().last();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());
        QMessageBox* alert = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((alert = m_app->quitAlert()) && alert->isVisible(), waitMs);
        shot("quit-alert");
        // With the alert open nothing may have ended yet; the exit is counted only after the
        // button is pressed.
        QCOMPARE(m_exits, 0);
        QTest::mouseClick(alert->findChild<QAbstractButton*>("endEventAndQuitButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_exits, 1, waitMs);
        // Checked without polling: the hold has to be released by the time the app asks to exit.
        QCOMPARE(m_app->awake().hold.peek(), VenueAwake::Hold::released);
        // The service ended it: the session hears of no event any more.
        QTRY_VERIFY_WITH_TIMEOUT(!lineup().event.peek(), waitMs);
        shot("ended");
    }
};

int main(int argc, char** argv)
{
    // Such a start only shows the pattern window and returns before any of the app's setup.
    if (argc > 1 && std::strcmp(argv[1], "--pattern-window") == 0)
        return Zadizo::Test::runPatternWindow(argc, argv);
    // The variable has to be set before Qt WebEngine starts, and a value given by the caller is
    // kept.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    Zadizo::WebVenuePage::prepareProcess();
    keepGLDriverLoaded();
    QApplication app(argc, argv);
    TestWholeEvening test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestWholeEvening.moc"
