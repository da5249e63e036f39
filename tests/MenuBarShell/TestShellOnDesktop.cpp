#include "DesignSystem/BrandAsset.h"
#include "DesignSystem/Theme.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "MenuBarShell/FlyoutWindow.h"
#include "MenuBarShell/StatusItemController.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/WindowLevel.h"
#include "XDesktop.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

using namespace Zadizo;
using namespace Zadizo::Test;

namespace {
struct Shown
{
    const QWidget* window;
    QColor fill;
    QColor beneathTop; // what lies under its top corners
};
} // namespace

// The shell on the two-monitor test display (LEFT 1280x800 primary, RIGHT 1920x1080 beside it) with a real
// tray, driven with xdotool and xrandr. It runs in a display of its own, since it changes the monitors and
// starts a compositing manager.
class TestShellOnDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void trayClicksOfEachKind();
    void panelKeepsToTheAllowedScreens();
    void screensRemovedAndAddedWhileRunning();
    void flyoutUnderThePanel();
    void panelTakesNoFocusWhenShown();
    void panelIsOnEveryDesktop();
    void elevatedPanelStaysAboveLaterWindows();
    void cornersShowWhatLiesBeneath();
    void cornersShowWhatLiesBeneathWhileACompositorComesAndGoes();
    void screenshotOfTheShell();

private:
    std::unique_ptr<FloatingPanelController> makePanel(QSize size);
    // The panel and its flyout over a coloured window, for reading the screen at their corners.
    void showOverGround();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    PanelContext m_context;
    std::unique_ptr<QWidget> m_ground;
    std::unique_ptr<FloatingPanelController> m_overGround;
    QList<Shown> m_shown;
};

namespace {

const QString key = QStringLiteral("live.zadizo.control-panel.frame");

QString point(int v)
{
    return QString::number(v);
}

class Card : public QWidget
{
public:
    explicit Card(QSize size, const QColor& fill) : m_size(size), m_fill(fill) {}
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), Theme::groupRadius, Theme::groupRadius);
    }

private:
    QSize m_size;
    QColor m_fill;
};

const QColor groundColor(40, 200, 90);

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// Where the screen, at the corner pixels of each window and inside it, shows other than what lies beneath
// or than the window's own fill; empty when all is as it should be.
QString cornerMismatches(const QList<Shown>& windows)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QString found;
    for (const Shown& shown : windows) {
        const QRect frame = shown.window->geometry();
        const QList<std::pair<QPoint, QColor>> expected = {
            {frame.topLeft(), shown.beneathTop},
            {frame.topRight(), shown.beneathTop},
            {frame.bottomLeft(), groundColor},
            {frame.bottomRight(), groundColor},
            {frame.topLeft() + QPoint(frame.width() / 2, 8), shown.fill},
        };
        for (const auto& [at, color] : expected)
            if (!near(screen.pixelColor(at), color))
                found += QStringLiteral("%1 at %2,%3 shows %4, not %5; ")
                             .arg(shown.window->objectName(), point(at.x()), point(at.y()),
                                  screen.pixelColor(at).name(), color.name());
    }
    return found;
}

int cutCount(const QList<Shown>& windows)
{
    return static_cast<int>(
        std::ranges::count_if(windows, [](const Shown& shown) { return !shown.window->mask().isEmpty(); }));
}

} // namespace

void TestShellOnDesktop::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_dir->filePath("settings.ini"), QSettings::IniFormat);
}

void TestShellOnDesktop::cleanup()
{
    // A failed step must not leave the next test without a monitor.
    if (hasScreen("STAGE"))
        run("xrandr", {"--delmonitor", "STAGE"});
    if (!hasScreen("LEFT"))
        setMonitor("*LEFT", "LEFT");
    if (!hasScreen("RIGHT"))
        setMonitor("RIGHT", "RIGHT");
    QTRY_VERIFY(hasScreen("LEFT") && hasScreen("RIGHT"));
    m_shown.clear();
    m_overGround.reset();
    m_ground.reset();
    m_settings.reset();
    m_dir.reset();
}

std::unique_ptr<FloatingPanelController> TestShellOnDesktop::makePanel(QSize size)
{
    PanelStyle style;
    style.cornerRadius = Theme::controlPanelRadius;
    style.fill = Theme::bgBase;
    style.edge = Theme::lineControl;
    style.edgeWidth = 1;
    style.resizeDuration = Theme::fast;
    return std::make_unique<FloatingPanelController>(
        key, style,
        [this, size](const PanelContext& context) {
            m_context = context;
            return new Card(size, Qt::transparent);
        },
        nullptr, m_settings.get());
}

void TestShellOnDesktop::trayClicksOfEachKind()
{
    StatusItemController item(BrandAsset::statusBarIcon(Theme::ink));
    int clicks = 0;
    item.onClick = [&] { ++clicks; };
    item.menuItems = [] {
        return QList<QAction*>{new QAction("Show control panel"), new QAction("Quit Zadizo")};
    };
    // Until the tray has embedded it, the icon stands at the origin.
    QTRY_VERIFY(!item.tray().geometry().isEmpty() && item.tray().geometry().x() > 0);
    const QPoint icon = item.tray().geometry().center();
    xdotool({"mousemove", point(icon.x()), point(icon.y())});

    xdotool({"click", "1"});
    QTRY_COMPARE(clicks, 1);
    QVERIFY(!item.openMenu());

    for (const QStringList& menuClick :
         {QStringList{"click", "3"}, QStringList{"keydown", "alt", "click", "1", "keyup", "alt"}}) {
        xdotool(menuClick);
        QTRY_VERIFY(item.openMenu() && item.openMenu()->isVisible());
        QCOMPARE(item.openMenu()->actions().size(), 2);
        QCOMPARE(item.openMenu()->actions().at(0)->text(), "Show control panel");
        QCOMPARE(clicks, 1);
        QPointer<QMenu> menu = item.openMenu();
        xdotool({"key", "Escape"});
        QTRY_VERIFY(!menu);
        xdotool({"mousemove", point(icon.x()), point(icon.y()), "click", "1"});
        QTRY_COMPARE(clicks, 2);
        clicks = 1;
    }
}

void TestShellOnDesktop::panelKeepsToTheAllowedScreens()
{
    auto panel = makePanel(QSize(380, 300));
    panel->allowedScreens = [](const ScreenInfo& screen) { return screen.name != "RIGHT"; };
    panel->show();
    QWidget* window = panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->geometry(), QRect(884, 8, 380, 300));

    // The host drags the panel by its title strip onto the venue screen: it comes back to LEFT.
    const QPoint grip = window->geometry().topLeft() + QPoint(200, 20);
    xdotool({"mousemove", point(grip.x()), point(grip.y()), "mousedown", "1"});
    xdotool({"mousemove", point(1400), point(200)});
    xdotool({"mousemove", point(1800), point(300)});
    xdotool({"mouseup", "1"});
    QTRY_VERIFY(QRect(0, 0, 1280, 800).contains(window->geometry()));
    QTRY_COMPARE(window->geometry().right(), 1279);
    m_settings->sync();
    QCOMPARE(PanelPlacement::savedOrigin(m_settings->value(key)), std::optional(window->pos()));

    // A drag within LEFT is kept, and remembered for the next start.
    xdotool({"mousemove", point(window->x() + 200), point(window->y() + 20), "mousedown", "1"});
    xdotool({"mousemove", point(500), point(400)});
    xdotool({"mouseup", "1"});
    QTRY_COMPARE(window->pos(), QPoint(300, 380));
    panel.reset();
    auto again = makePanel(QSize(380, 300));
    again->show();
    QCOMPARE(again->panel()->pos(), QPoint(300, 380));
}

void TestShellOnDesktop::screensRemovedAndAddedWhileRunning()
{
    auto panel = makePanel(QSize(380, 300));
    panel->show();
    QWidget* window = panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->move(2000, 100);
    QTRY_COMPARE(window->pos(), QPoint(2000, 100));

    // RIGHT is unplugged while the panel stands on it: it comes back onto LEFT.
    run("xrandr", {"--delmonitor", "RIGHT"});
    QTRY_VERIFY(!hasScreen("RIGHT"));
    QTRY_COMPARE(window->pos(), QPoint(1280 - 380, 100));
    QVERIFY(window->isVisible());
    setMonitor("RIGHT", "RIGHT");
    QTRY_VERIFY(hasScreen("RIGHT"));

    // LEFT gives way to a screen the panel may not use: with no allowed screen left, the panel waits hidden
    // until LEFT is back. (A monitor of its own must cover the output, else X offers the whole output.)
    panel->allowedScreens = [](const ScreenInfo& screen) { return screen.name == "LEFT"; };
    run("xrandr", {"--delmonitor", "LEFT"});
    run("xrandr", {"--setmonitor", "*STAGE", "1280/339x800/212+0+0", "screen"});
    QTRY_VERIFY(hasScreen("STAGE") && !hasScreen("LEFT") && QGuiApplication::screens().size() == 2);
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(panel->waitingForScreen());
    run("xrandr", {"--delmonitor", "STAGE"});
    setMonitor("*LEFT", "LEFT");
    QTRY_VERIFY(hasScreen("LEFT"));
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!panel->waitingForScreen());
    QVERIFY(QRect(0, 0, 1280, 800).contains(window->geometry()));
    QTRY_COMPARE(QGuiApplication::primaryScreen()->name(), "LEFT");
}

void TestShellOnDesktop::flyoutUnderThePanel()
{
    auto panel = makePanel(QSize(380, 300));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel->panel()));
    m_context.panelFlyout->show(QRect(12, 100, 356, 32), new Card(QSize(356, 200), Theme::bgRaised));
    QWidget* flyout = panel->flyout()->window();
    QVERIFY(QTest::qWaitForWindowExposed(flyout));
    QCOMPARE(flyout->geometry(), QRect(896, 148, 356, 200));

    // Under an area near the bottom of LEFT there is no room: the flyout goes away.
    panel->panel()->move(884, 480);
    QTRY_COMPARE(panel->panel()->pos(), QPoint(884, 480));
    m_context.panelFlyout->show(QRect(12, 280, 356, 32), new Card(QSize(356, 200), Theme::bgRaised));
    QVERIFY(!flyout->isVisible());
}

void TestShellOnDesktop::panelTakesNoFocusWhenShown()
{
    QWidget other;
    other.setGeometry(100, 400, 300, 200);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    auto panel = makePanel(QSize(380, 300));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel->panel()));
    QTest::qWait(200);
    QCOMPARE(QApplication::activeWindow(), &other);
}

void TestShellOnDesktop::panelIsOnEveryDesktop()
{
    auto panel = makePanel(QSize(380, 300));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel->panel()));
    QCOMPARE(windowProperty(*panel->panel(), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
             QList<quint32>{0xFFFFFFFFu});
}

void TestShellOnDesktop::elevatedPanelStaysAboveLaterWindows()
{
    auto panel = makePanel(QSize(380, 300));
    panel->show();
    QWidget& window = *panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Stands in for a full-screen window of ours, such as the venue's.
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(0, 0, 1280, 800);
    const auto showCover = [&] {
        cover.hide();
        cover.show();
        cover.raise();
        return QTest::qWaitForWindowExposed(&cover);
    };
    QVERIFY(showCover());
    QTRY_VERIFY(stackedAbove(cover, window));

    panel->setElevated(true);
    QTRY_VERIFY(stackedAbove(window, cover));
    QVERIFY(showCover());
    QTRY_VERIFY(stackedAbove(window, cover));
    QTest::qWait(100);
    QVERIFY(stackedAbove(window, cover));

    // The panel's own flyout is not pushed under it.
    m_context.panelFlyout->show(QRect(12, 100, 356, 32), new Card(QSize(356, 200), Theme::bgRaised));
    QVERIFY(QTest::qWaitForWindowExposed(panel->flyout()->window()));
    QTest::qWait(100);
    QVERIFY(stackedAbove(*panel->flyout()->window(), window));

    panel->setElevated(false);
    QVERIFY(showCover());
    QTRY_VERIFY(stackedAbove(cover, window));
}

void TestShellOnDesktop::showOverGround()
{
    m_ground = std::make_unique<QWidget>();
    QWidget& ground = *m_ground;
    ground.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette = ground.palette();
    palette.setColor(QPalette::Window, groundColor);
    ground.setPalette(palette);
    ground.setAutoFillBackground(true);
    ground.setGeometry(840, 0, 440, 600);
    ground.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ground));
    m_overGround = makePanel(QSize(380, 240));
    FloatingPanelController* panel = m_overGround.get();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel->panel()));
    panel->panel()->setObjectName("panel");
    // Lower than the panel, so its bottom corners lie over the ground too.
    m_context.panelFlyout->show(QRect(12, 100, 356, 32), new Card(QSize(356, 200), Theme::bgRaised));
    QWidget* flyout = panel->flyout()->window();
    QVERIFY(QTest::qWaitForWindowExposed(flyout));
    flyout->setObjectName("flyout");
    QTRY_VERIFY(stackedAbove(*panel->panel(), ground) && stackedAbove(*flyout, ground));
    m_shown = {{panel->panel(), Theme::bgBase, groundColor}, {flyout, Theme::bgRaised, Theme::bgBase}};
}

// Without a compositing manager the clear pixels of a window show black; the corners must show the window
// beneath.
void TestShellOnDesktop::cornersShowWhatLiesBeneath()
{
    showOverGround();
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(cornerMismatches(m_shown), QString());
    QCOMPARE(cutCount(m_shown), 2);
}

void TestShellOnDesktop::cornersShowWhatLiesBeneathWhileACompositorComesAndGoes()
{
    const QString xcompmgr = QStandardPaths::findExecutable("xcompmgr");
    if (xcompmgr.isEmpty())
        QSKIP("xcompmgr is not installed");
    showOverGround();
    if (QTest::currentTestFailed())
        return;

    QProcess compositor;
    compositor.start(xcompmgr, {});
    QVERIFY(compositor.waitForStarted());
    // With a compositor the windows stay whole, their antialiased corners blended with the ground.
    QTRY_COMPARE(cutCount(m_shown), 0);
    QTRY_COMPARE(cornerMismatches(m_shown), QString());

    compositor.terminate();
    QVERIFY(compositor.waitForFinished());
    QTRY_COMPARE(cutCount(m_shown), 2);
    QTRY_COMPARE(cornerMismatches(m_shown), QString());
}

void TestShellOnDesktop::screenshotOfTheShell()
{
    StatusItemController item(BrandAsset::statusBarIcon(Theme::ink));
    QTRY_VERIFY(!item.tray().geometry().isEmpty() && item.tray().geometry().x() > 0);
    auto panel = makePanel(QSize(380, 240));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel->panel()));
    // Clear of the tray, which has no desktop bar to keep windows off it on this display.
    panel->panel()->move(884, 40);
    m_context.panelFlyout->show(QRect(12, 52, 356, 32), new Card(QSize(356, 180), Theme::bgRaised));
    QVERIFY(QTest::qWaitForWindowExposed(panel->flyout()->window()));
    QTest::qWait(300);
    const QString out = qEnvironmentVariable("ZADIZO_TEST_OUTPUT");
    QVERIFY(!out.isEmpty());
    run("import", {"-window", "root", out + "/menubar-shell.png"});
    QVERIFY(QImage(out + "/menubar-shell.png").size() == QSize(3200, 1080));
}

QTEST_MAIN(TestShellOnDesktop)
#include "TestShellOnDesktop.moc"
