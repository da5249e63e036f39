#include "Core/Binding.h"
#include "Core/MainQueue.h"
#include "Features/Venue/VenueModel.h"
#include "Features/Venue/VenueWindowController.h"
#include "Platform/Desktop/DesktopDisplays.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/WindowLevel.h"
#include "XDesktop.h"

#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace Zadizo;
using namespace Zadizo::Test;

Q_DECLARE_METATYPE(std::optional<DisplayID>)

namespace {

const QRect leftFrame(0, 0, 1280, 800);
const QRect rightFrame(1280, 0, 1920, 1080);

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// Counts the presses that reach it.
class PressTarget : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

// The venue on the two-monitor test display, with RandR and xrandr. It runs in a display of its own, since it
// changes the monitors. Mirroring of real outputs cannot be made on this display (one output, one scan-out):
// that is tested against the fake; here only monitors at the same place count as mirrored.
class TestVenueOnDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_displays = std::make_unique<DesktopDisplays>();
        QVERIFY(m_displays->usesRandr());
        m_venue = std::make_unique<VenueModel>(*m_displays);
        m_makes = 0;
        m_window = std::make_unique<VenueWindowController>(*m_displays, [this] {
            ++m_makes;
            return m_content ? m_content() : new QWidget;
        });
        // As the application does: the window follows the venue's choice.
        m_follow = std::make_unique<Binding>(
            [this] {
                (void)m_venue->displayID.get();
                (void)m_venue->displayGeneration.get();
                (void)m_venue->holdsOnlyScreen.get();
            },
            [this] { m_window->sync(m_venue->displayID.peek(), m_venue->holdsOnlyScreen.peek()); },
            Binding::Sync::Later);
    }
    void cleanup()
    {
        m_follow.reset();
        m_window.reset();
        m_venue.reset();
        m_displays.reset();
        m_content = nullptr;
        // A failed step must not leave the next test without its monitors.
        if (hasScreen("COPY"))
            run("xrandr", {"--delmonitor", "COPY"});
        if (!hasScreen("RIGHT"))
            setMonitor("RIGHT", "RIGHT");
        QTRY_VERIFY(hasScreen("LEFT") && hasScreen("RIGHT") && QGuiApplication::screens().size() == 2);
    }

    void eachScreenHasItsDisplay()
    {
        const QList<OnlineDisplay> online = m_displays->online();
        QCOMPARE(online.size(), 2);
        // LEFT is a monitor on the X screen's one output, RIGHT a monitor without one.
        QCOMPARE(online[0].name, "screen");
        QCOMPARE(online[0].bounds, leftFrame);
        QCOMPARE(online[1].name, "RIGHT");
        QCOMPARE(online[1].bounds, rightFrame);
        QVERIFY(online[0].id != online[1].id && online[0].id != 0 && online[1].id != 0);
        for (const OnlineDisplay& display : online)
            QVERIFY(!display.builtIn && !display.mirrored);

        QCOMPARE(m_displays->idOf(*screenNamed("LEFT")), std::optional(online[0].id));
        QCOMPARE(m_displays->idOf(*screenNamed("RIGHT")), std::optional(online[1].id));
        QCOMPARE(m_displays->mainScreen()->id, std::optional(online[0].id));
        DesktopScreens screens;
        for (const ScreenInfo& screen : screens.list())
            QCOMPARE(screen.displayID, m_displays->idOf(*screenNamed(screen.name)));
        QCOMPARE(m_venue->externals(),
                 (QList<VenueModel::ExternalDisplay>{{online[0].id, "screen"}, {online[1].id, "RIGHT"}}));

        // The same display keeps its id when it comes back.
        const DisplayID right = online[1].id;
        run("xrandr", {"--delmonitor", "RIGHT"});
        QTRY_VERIFY(!hasScreen("RIGHT"));
        setMonitor("RIGHT", "RIGHT");
        QTRY_VERIFY(hasScreen("RIGHT"));
        QCOMPARE(m_displays->idOf(*screenNamed("RIGHT")), std::optional(right));
    }

    void theWindowCoversTheVenueDisplay()
    {
        const DisplayID right = rightID();
        // A grey desktop, so that black is the venue window's own.
        run("xsetroot", {"-solid", "#505050"});
        QTRY_VERIFY(screenNamed("RIGHT")->grabWindow(0).toImage().pixelColor(960, 540) != QColor(Qt::black));
        // Under the venue window, where clicks should land.
        PressTarget under;
        under.setWindowFlags(Qt::FramelessWindowHint);
        under.setGeometry(1280 + 200, 200, 400, 300);
        under.show();
        QVERIFY(QTest::qWaitForWindowExposed(&under));

        m_venue->project(right);
        QCOMPARE(m_venue->displayID.peek(), std::optional(right));
        QTRY_VERIFY(m_window->window());
        QWidget& window = *m_window->window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), rightFrame);
        QCOMPARE(window.screen()->name(), "RIGHT");
        QCOMPARE(m_makes, 1);
        QTRY_VERIFY(stackedAbove(window, under));

        // Black all over, the window beneath hidden.
        QTest::qWait(100);
        const QImage right_ = screenNamed("RIGHT")->grabWindow(0).toImage();
        QCOMPARE(right_.size(), rightFrame.size());
        for (const QPoint p : {QPoint(0, 0), QPoint(300, 300), QPoint(960, 540), QPoint(1919, 1079)})
            QCOMPARE(right_.pixelColor(p), QColor(Qt::black));

        // Clicks go through to what lies under it.
        xdotool({"mousemove", "1700", "350", "click", "1"});
        QTRY_COMPARE(under.presses, 1);

        // On every desktop, out of the task bar and the pager, on top, never focused.
        QCOMPARE(windowProperty(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{0xFFFFFFFFu});
        const QList<quint32> states = windowProperty(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        for (const char* state :
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
            QVERIFY2(states.contains(atom(state)), state);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(!window.isActiveWindow());

        // Syncing again onto the same display keeps the window and its content.
        m_window->sync(right, false);
        m_window->sync(right, false);
        QCOMPARE(m_makes, 1);
        QCOMPARE(window.geometry(), rightFrame);

        showLeft();
        const QString out = qEnvironmentVariable("ZADIZO_TEST_OUTPUT");
        QVERIFY(!out.isEmpty());
        run("import", {"-window", "root", out + "/venue-display.png"});
        const QImage shot(out + "/venue-display.png");
        QCOMPARE(shot.size(), QSize(3200, 1080));
        QCOMPARE(shot.pixelColor(1280 + 960, 540), QColor(Qt::black));
    }

    void unpluggingTheVenueDisplayStopsTheVenue()
    {
        const DisplayID right = rightID();
        m_venue->project(right);
        QTRY_VERIFY(m_window->window() && m_window->window()->isVisible());
        const qint64 generation = m_venue->displayGeneration.peek();

        run("xrandr", {"--delmonitor", "RIGHT"});
        QTRY_COMPARE(m_venue->displayID.peek(), std::nullopt);
        QTRY_VERIFY(!m_window->window());
        settle();
        // X and Qt report the unplugging as several events; the venue sees one change.
        QCOMPARE(m_venue->displayGeneration.peek(), generation + 1);

        setMonitor("RIGHT", "RIGHT");
        QTRY_VERIFY(hasScreen("RIGHT"));
        settle();
        QCOMPARE(m_venue->displayGeneration.peek(), generation + 2);
        QCOMPARE(m_venue->displayID.peek(), std::nullopt);
    }

    // Two monitors at the same place are mirrored: neither may carry the venue, and their mirroring cannot be
    // ended, as no output drives them.
    void aMirroredDisplayIsRefusedAndDropped()
    {
        const DisplayID right = rightID();
        m_venue->project(right);
        QTRY_VERIFY(m_window->window());

        run("xrandr", {"--setmonitor", "COPY", "1920/508x1080/286+1280+0", "none"});
        QTRY_COMPARE(m_venue->displayID.peek(), std::nullopt);
        QTRY_VERIFY(!m_window->window());
        m_venue->project(right);
        QCOMPARE(m_venue->displayID.peek(), std::nullopt);

        run("xrandr", {"--delmonitor", "COPY"});
        QTRY_VERIFY(!hasScreen("COPY"));
        QTRY_VERIFY(!m_displays->online()[1].mirrored);
        m_venue->project(right);
        QCOMPARE(m_venue->displayID.peek(), std::optional(right));
        QTRY_VERIFY(m_window->window());
        QCOMPARE(m_makes, 2);
    }

    void aloneTheCursorIsParkedInTheCorner()
    {
        const DisplayID right = rightID();
        xdotool({"mousemove", "300", "300"});
        m_window->sync(right, false);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
        QCOMPARE(QCursor::pos(), QPoint(300, 300));
        QCOMPARE(windowLevel(*m_window->window()), WindowLevel::Floating);

        m_window->sync(right, true);
        QTRY_COMPARE(QCursor::pos(), QPoint(1280 + 1919, 1079));
        QCOMPARE(windowLevel(*m_window->window()), WindowLevel::Elevated);
        m_window->sync(right, false);
        QCOMPARE(windowLevel(*m_window->window()), WindowLevel::Floating);
    }

    void aKeptWidgetOutlivesTheWindow()
    {
        const DisplayID right = rightID();
        // Stands in for the page's web view, which its model owns.
        std::unique_ptr<QLabel> page = std::make_unique<QLabel>("page");
        VenueWindowController::keepAcrossDrops(*page);
        QPointer<QWidget> frame;
        m_content = [&] {
            auto* content = new QWidget;
            auto* layout = new QVBoxLayout(content);
            frame = new QWidget;
            auto* frameLayout = new QVBoxLayout(frame);
            frameLayout->addWidget(page.get());
            layout->addWidget(frame);
            return content;
        };
        m_window->sync(right, false);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
        QCOMPARE(page->window(), m_window->window());
        QVERIFY(page->isVisible());

        m_window->sync(std::nullopt, false);
        QVERIFY(!m_window->window());
        QVERIFY(!frame); // the rest of the content went with the window
        QCOMPARE(page->parentWidget(), nullptr);
        QVERIFY(!page->isVisible());

        m_window->sync(right, false);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
        QCOMPARE(m_makes, 2);
        QCOMPARE(page->window(), m_window->window());
        m_window.reset(); // the page is ours to delete, after the window
        QCOMPARE(page->parentWidget(), nullptr);
    }

private:
    DisplayID rightID() const
    {
        const std::optional<DisplayID> id = m_displays->idOf(*screenNamed("RIGHT"));
        return id.value_or(0);
    }

    // Lets the desktop's events and the venue's later turns run out.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(100);
            MainQueue::drain();
        }
    }

    // Something on LEFT for the screenshot.
    void showLeft()
    {
        m_left = std::make_unique<QLabel>("LEFT: the host's screen");
        m_left->setAlignment(Qt::AlignCenter);
        m_left->setStyleSheet("background: #2a2a2a; color: #f5f5f3; font-size: 32px;");
        m_left->setWindowFlags(Qt::FramelessWindowHint);
        m_left->setGeometry(leftFrame);
        m_left->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_left.get()));
        QTest::qWait(200);
    }

    std::unique_ptr<DesktopDisplays> m_displays;
    std::unique_ptr<VenueModel> m_venue;
    std::unique_ptr<VenueWindowController> m_window;
    std::unique_ptr<Binding> m_follow;
    std::unique_ptr<QLabel> m_left;
    std::function<QWidget*()> m_content;
    int m_makes = 0;
};

QTEST_MAIN(TestVenueOnDesktop)
#include "TestVenueOnDesktop.moc"
