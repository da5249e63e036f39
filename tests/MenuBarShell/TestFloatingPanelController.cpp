#include "Core/MainQueue.h"
#include "FakeCompositing.h"
#include "FakeScreens.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "MenuBarShell/FlyoutWindow.h"
#include "MenuBarShell/PanelWindowButton.h"
#include "MenuBarShell/RoundedWindowShape.h"
#include "MenuBarShell/SizeTrackingHostingView.h"
#include "Platform/Desktop/WindowLevel.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainterPath>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>

using namespace Zadizo;

namespace {

const QString key = QStringLiteral("live.zadizo.control-panel.frame");
const ScreenInfo left{"LEFT", QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)};
const ScreenInfo right{"RIGHT", QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1080)};

// A root view whose size the test sets.
class SizedView : public QWidget
{
public:
    explicit SizedView(QSize size) : m_size(size) {}
    QSize sizeHint() const override { return m_size; }
    void setSize(QSize size)
    {
        m_size = size;
        updateGeometry();
    }

private:
    QSize m_size;
};

PanelPlacement::AllowedScreens notNamed(const QString& name)
{
    return [name](const ScreenInfo& screen) { return screen.name != name; };
}

} // namespace

class TestFloatingPanelController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstShowGoesToTheDefaultPlace();
    void showUsesTheSavedPlace_data();
    void showUsesTheSavedPlace();
    void recenterForgetsTheSavedPlace();
    void theSavedPlaceOutlivesTheProcess();
    void dragOntoADisallowedScreenSnapsBack();
    void losingEveryAllowedScreenHidesUntilOneReturns();
    void recenterWithoutAllowedScreenOnlyWaits();
    void anUnpluggedScreenIsNeverUsed();
    void resizeKeepsTheAnchoredEdge();
    void aTallPanelKeepsItsTitleStripOnScreen();
    void closeButtonAsksTheOwner();
    void everyLevelWriteApplies();
    void ctrlQQuits();
    void flyoutHangsUnderTheArea();
    void flyoutWithoutRoomIsHidden();
    void flyoutActionAfterThePanelIsGone();
    void contextValues();
    void askOverThePanelOrOnItsOwn();
    void roundedOutline();
    void cutToItsOutlineWithoutCompositing();

private:
    std::unique_ptr<FloatingPanelController> makePanel(QSize size = QSize(380, 500));

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<Test::FakeScreens> m_screens;
    Test::FakeCompositing m_compositing;
    QPointer<SizedView> m_view;
    PanelContext m_context;
};

void TestFloatingPanelController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_dir->filePath("settings.ini"), QSettings::IniFormat);
    m_screens = std::make_unique<Test::FakeScreens>(QList<ScreenInfo>{left, right}, "LEFT");
    m_compositing.set(true);
}

void TestFloatingPanelController::cleanup()
{
    MainQueue::drain();
    m_screens.reset();
    m_settings.reset();
    m_dir.reset();
}

std::unique_ptr<FloatingPanelController> TestFloatingPanelController::makePanel(QSize size)
{
    PanelStyle style;
    style.cornerRadius = 12;
    style.fill = Qt::black;
    return std::make_unique<FloatingPanelController>(
        key, style,
        [this, size](const PanelContext& context) {
            m_context = context;
            m_view = new SizedView(size);
            return m_view.data();
        },
        m_screens.get(), m_settings.get(), &m_compositing);
}

void TestFloatingPanelController::firstShowGoesToTheDefaultPlace()
{
    auto panel = makePanel();
    // Sized at once, but not shown until asked.
    QCOMPARE(panel->panel()->size(), QSize(380, 500));
    QVERIFY(!panel->panel()->isVisible());
    panel->show();
    QVERIFY(panel->panel()->isVisible());
    QCOMPARE(panel->panel()->geometry(), QRect(884, 8, 380, 500));
    QCOMPARE(panel->anchors(), (PanelPlacement::Anchors{true, true}));
    QTRY_COMPARE(PanelPlacement::savedOrigin(m_settings->value(key)), std::optional(QPoint(884, 8)));
}

void TestFloatingPanelController::showUsesTheSavedPlace_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("four numbers") << QVariant(QVariantList{100, 100, 380, 500}) << QPoint(100, 100);
    // 620 high on a screen 800 high: pulled up to fit.
    QTest::newRow("four numbers, too low") << QVariant(QVariantList{100, 200, 380, 500}) << QPoint(100, 180);
    QTest::newRow("clamped into the screen")
        << QVariant(QVariantList{1100, 500, 380, 500}) << QPoint(900, 180);
    QTest::newRow("three numbers") << QVariant(QVariantList{100, 200, 380}) << QPoint(884, 8);
    QTest::newRow("four words") << QVariant(QStringList{"a", "b", "c", "d"}) << QPoint(884, 8);
    QTest::newRow("on the venue screen") << QVariant(QVariantList{1500, 200, 380, 500}) << QPoint(884, 8);
}

void TestFloatingPanelController::showUsesTheSavedPlace()
{
    QFETCH(QVariant, stored);
    QFETCH(QPoint, place);
    m_settings->setValue(key, stored);
    auto panel = makePanel(QSize(380, 620)); // the saved size is not used
    panel->allowedScreens = notNamed("RIGHT");
    panel->show();
    QCOMPARE(panel->panel()->geometry(), QRect(place, QSize(380, 620)));
}

void TestFloatingPanelController::recenterForgetsTheSavedPlace()
{
    m_settings->setValue(key, QVariantList{100, 200, 380, 500});
    auto panel = makePanel();
    panel->show();
    QCOMPARE(panel->panel()->pos(), QPoint(100, 200));
    panel->recenter();
    QCOMPARE(panel->panel()->pos(), QPoint(884, 8));
    QVERIFY(panel->panel()->isVisible());
}

void TestFloatingPanelController::theSavedPlaceOutlivesTheProcess()
{
    auto panel = makePanel();
    panel->show();
    panel->panel()->move(120, 140);
    QTRY_COMPARE(panel->panel()->pos(), QPoint(120, 140));
    panel.reset();
    m_settings.reset(); // written to the file, read back from it as text
    m_settings = std::make_unique<QSettings>(m_dir->filePath("settings.ini"), QSettings::IniFormat);
    auto again = makePanel();
    again->show();
    QCOMPARE(again->panel()->pos(), QPoint(120, 140));
}

void TestFloatingPanelController::dragOntoADisallowedScreenSnapsBack()
{
    auto panel = makePanel();
    panel->allowedScreens = notNamed("RIGHT");
    panel->show();
    panel->panel()->move(300, 100);
    panel->panel()->move(1500, 100);
    QTRY_COMPARE(panel->panel()->pos(), QPoint(900, 100));
    QTRY_COMPARE(PanelPlacement::savedOrigin(m_settings->value(key)), std::optional(QPoint(900, 100)));
}

void TestFloatingPanelController::losingEveryAllowedScreenHidesUntilOneReturns()
{
    auto panel = makePanel();
    panel->allowedScreens = notNamed("RIGHT");
    panel->show();
    m_screens->set({right}, "RIGHT");
    QVERIFY(panel->panel()->isVisible()); // one turn after the notice
    MainQueue::drain();
    QVERIFY(!panel->panel()->isVisible());
    QVERIFY(panel->waitingForScreen());
    panel->show(); // a click on the tray icon cannot bring it onto the venue screen
    QVERIFY(!panel->panel()->isVisible());
    m_screens->set({left, right}, "LEFT");
    MainQueue::drain();
    QVERIFY(panel->panel()->isVisible());
    QVERIFY(!panel->waitingForScreen());
    QVERIFY(left.frame.contains(panel->panel()->geometry()));
}

void TestFloatingPanelController::recenterWithoutAllowedScreenOnlyWaits()
{
    auto panel = makePanel();
    panel->allowedScreens = notNamed("RIGHT");
    panel->show();
    panel->panel()->move(100, 100);
    m_settings->sync();
    const QVariant saved = m_settings->value(key);
    m_screens->set({right}, "RIGHT"); // not drained: the panel is still up when recentered
    panel->recenter();
    QVERIFY(panel->waitingForScreen());
    QVERIFY(panel->panel()->isVisible());
    QCOMPARE(panel->panel()->pos(), QPoint(100, 100));
    QCOMPARE(m_settings->value(key), saved);
}

void TestFloatingPanelController::anUnpluggedScreenIsNeverUsed()
{
    auto panel = makePanel();
    panel->allowedScreens = notNamed("VENUE");
    panel->show();
    panel->panel()->move(2000, 100);
    QTRY_COMPARE(panel->panel()->pos(), QPoint(2000, 100)); // on RIGHT, now the last allowed screen

    // RIGHT is unplugged: the panel is where no screen is, and comes back to the home screen.
    m_screens->set({left}, "LEFT");
    MainQueue::drain();
    QTRY_COMPARE(panel->panel()->pos(), QPoint(900, 100));

    // Back on RIGHT, which is then replaced by the venue display at the same place. A drag onto it must
    // not snap to where RIGHT used to be, which is the venue display now.
    m_screens->set({left, right}, "LEFT");
    MainQueue::drain();
    panel->panel()->move(2000, 100);
    QTRY_COMPARE(panel->panel()->pos(), QPoint(2000, 100));
    m_screens->set({left, ScreenInfo{"VENUE", right.frame, right.visibleFrame}}, "LEFT");
    panel->panel()->move(2100, 100);
    QTRY_VERIFY(left.frame.contains(panel->panel()->geometry()));
    MainQueue::drain();
    QVERIFY(left.frame.contains(panel->panel()->geometry()));
}

void TestFloatingPanelController::resizeKeepsTheAnchoredEdge()
{
    auto panel = makePanel(QSize(380, 400));
    panel->show();
    panel->panel()->move(100, 50); // top half
    QTRY_COMPARE(panel->panel()->pos(), QPoint(100, 50));
    m_view->setSize(QSize(380, 520));
    QTRY_COMPARE(panel->panel()->geometry(), QRect(100, 50, 380, 520));

    panel->panel()->move(100, 250); // bottom half: the bottom edge at 770 stays
    QTRY_COMPARE(panel->anchors(), (PanelPlacement::Anchors{false, false}));
    m_view->setSize(QSize(380, 400));
    QTRY_COMPARE(panel->panel()->geometry(), QRect(100, 370, 380, 400));
    // The hosted view keeps its own size and sits at the bottom of the surface.
    QCOMPARE(panel->hostingView()->geometry(), QRect(0, 0, 380, 400));
}

void TestFloatingPanelController::aTallPanelKeepsItsTitleStripOnScreen()
{
    auto panel = makePanel(QSize(380, 400));
    panel->show();
    panel->panel()->move(100, 350);
    QTRY_COMPARE(panel->anchors().top, false);
    m_view->setSize(QSize(380, 1000)); // grows upwards, past the top of an 800 high screen
    QTRY_COMPARE(panel->panel()->geometry(), QRect(100, 0, 380, 1000));
}

void TestFloatingPanelController::closeButtonAsksTheOwner()
{
    auto panel = makePanel();
    panel->show();
    auto buttons = panel->panel()->findChildren<PanelWindowButton*>();
    QCOMPARE(buttons.size(), 2);
    QAbstractButton* close = buttons.first()->toolTip() == "Close" ? buttons.first() : buttons.last();
    int asked = 0;
    panel->onCloseRequested = [&] { ++asked; };
    close->click();
    QCOMPARE(asked, 1);
    QVERIFY(panel->panel()->isVisible());
    panel->onCloseRequested = nullptr;
    close->click();
    QVERIFY(!panel->panel()->isVisible());
}

void TestFloatingPanelController::everyLevelWriteApplies()
{
    auto panel = makePanel();
    panel->show();
    QCOMPARE(windowLevel(*panel->panel()), WindowLevel::Floating);
    panel->setElevated(true);
    QCOMPARE(windowLevel(*panel->panel()), WindowLevel::Elevated);
    // Another window set the level behind the controller's back; the next write applies it again.
    setWindowLevel(*panel->panel(), WindowLevel::Floating);
    panel->setElevated(true);
    QCOMPARE(windowLevel(*panel->panel()), WindowLevel::Elevated);
    panel->setElevated(false);
    QCOMPARE(windowLevel(*panel->panel()), WindowLevel::Floating);
}

void TestFloatingPanelController::ctrlQQuits()
{
    auto panel = makePanel();
    panel->show();
    const auto quitsOn = [&](Qt::KeyboardModifiers modifiers) {
        QTimer::singleShot(0, [&] { QTest::keyClick(panel->panel(), Qt::Key_Q, modifiers); });
        // Ends only this wait: a timer left running would end a later one.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(500);
        return QCoreApplication::exec() == 0;
    };
    QVERIFY(quitsOn(Qt::ControlModifier));
    QVERIFY(!quitsOn(Qt::ControlModifier | Qt::ShiftModifier));
    QVERIFY(!quitsOn(Qt::NoModifier));

    // With the owner's hook Ctrl+Q asks the owner, and nothing quits behind its back.
    int asked = 0;
    panel->onQuitRequested = [&] { ++asked; };
    QVERIFY(!quitsOn(Qt::ControlModifier));
    QCOMPARE(asked, 1);
}

void TestFloatingPanelController::flyoutHangsUnderTheArea()
{
    auto panel = makePanel(QSize(380, 300));
    panel->show(); // at (884, 8)
    auto* content = new SizedView(QSize(100, 150));
    QPointer<SizedView> watched(content);
    m_context.panelFlyout->show(QRect(12, 100, 356, 32), content);
    FlyoutWindow* flyout = panel->flyout();
    QVERIFY(flyout);
    QVERIFY(flyout->window()->isVisible());
    QCOMPARE(flyout->window()->geometry(), QRect(896, 148, 356, 150)); // 8 under the area's lower edge at 140
    QCOMPARE(windowLevel(*flyout->window()), WindowLevel::Floating);

    // Content that grows refits downwards from the same top; past the room it scrolls.
    content->setSize(QSize(100, 2000));
    QTRY_COMPARE(flyout->window()->geometry(), QRect(896, 148, 356, 800 - 8 - 148));

    // It moves with the panel.
    panel->panel()->move(800, 8);
    QTRY_COMPARE(flyout->window()->pos(), QPoint(812, 148));

    m_context.panelFlyout->hide();
    QVERIFY(!flyout->window()->isVisible());
    QTRY_VERIFY(!watched); // the content is let go
    m_context.panelFlyout->hide();

    // Shown again after a hide, at the panel's level at that time.
    panel->setElevated(true);
    m_context.panelFlyout->show(QRect(12, 100, 356, 32), new SizedView(QSize(100, 50)));
    QVERIFY(flyout->window()->isVisible());
    QCOMPARE(windowLevel(*flyout->window()), WindowLevel::Elevated);

    // Minimizing or closing the panel takes the flyout down.
    panel->panel()->showMinimized();
    QTRY_VERIFY(!flyout->window()->isVisible());
    panel->show();
    m_context.panelFlyout->show(QRect(12, 100, 356, 32), new SizedView(QSize(100, 50)));
    QVERIFY(flyout->window()->isVisible());
    panel->onCloseRequested = [] {};
    panel->panel()->close();
    QVERIFY(!flyout->window()->isVisible());
}

void TestFloatingPanelController::flyoutWithoutRoomIsHidden()
{
    auto panel = makePanel(QSize(380, 300));
    panel->show();
    m_context.panelFlyout->show(QRect(12, 100, 356, 32), new SizedView(QSize(100, 150)));
    QVERIFY(panel->flyout()->window()->isVisible());
    // An area whose lower edge is less than 16 above the screen's bottom leaves no room.
    panel->panel()->move(884, 500);
    QTRY_COMPARE(panel->panel()->pos(), QPoint(884, 500));
    QPointer<QWidget> content = new SizedView(QSize(100, 150));
    m_context.panelFlyout->show(QRect(12, 260, 356, 32), content);
    QVERIFY(!panel->flyout()->window()->isVisible());
    QVERIFY(!content);
    // Areas with no width change nothing.
    m_context.panelFlyout->show(QRect(12, 100, 356, 32), new SizedView(QSize(100, 150)));
    QVERIFY(panel->flyout()->window()->isVisible());
    m_context.panelFlyout->show(QRect(12, 100, 0, 32), new SizedView(QSize(100, 150)));
    QVERIFY(panel->flyout()->window()->isVisible());
}

void TestFloatingPanelController::flyoutActionAfterThePanelIsGone()
{
    auto panel = makePanel();
    const PanelFlyoutAction action = *m_context.panelFlyout;
    panel.reset();
    QPointer<QWidget> content = new SizedView(QSize(100, 150));
    action.show(QRect(0, 0, 100, 20), content);
    QVERIFY(!content);
    action.hide();
}

void TestFloatingPanelController::contextValues()
{
    auto panel = makePanel();
    QVERIFY(m_context.panelFlyout.has_value());
    QCOMPARE(m_context.panelWindowControlsWidth, panel->windowControlsWidth());
    // The buttons fit in what the content is told they take.
    for (const auto* button : panel->panel()->findChildren<PanelWindowButton*>())
        QVERIFY(button->geometry().right() < m_context.panelWindowControlsWidth);
    const PanelContext outside;
    QVERIFY(!outside.panelFlyout.has_value());
    QCOMPARE(outside.panelWindowControlsWidth, 70.0);
}

void TestFloatingPanelController::askOverThePanelOrOnItsOwn()
{
    auto panel = makePanel();
    panel->show();
    std::optional<int> answer;
    auto* sheet = new QMessageBox(QMessageBox::Question, "Quit", "Quit?", QMessageBox::Yes | QMessageBox::No);
    panel->ask(sheet, [&](int result) { answer = result; });
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->parentWidget(), panel->panel());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QVERIFY(!answer);
    sheet->done(QMessageBox::No);
    QCOMPARE(answer, std::optional<int>(QMessageBox::No));

    // With the panel away, the dialog runs on its own and answers before ask returns.
    panel->panel()->hide();
    answer.reset();
    QMessageBox alone(QMessageBox::Question, "Quit", "Quit?", QMessageBox::Yes | QMessageBox::No);
    QTimer::singleShot(0, &alone, [&] { alone.done(QMessageBox::Yes); });
    panel->ask(&alone, [&](int result) { answer = result; });
    QCOMPARE(answer, std::optional<int>(QMessageBox::Yes));
}

// Exactly the pixels whose centres lie inside the rounded rectangle, whatever the size and radius.
void TestFloatingPanelController::roundedOutline()
{
    const struct
    {
        QSize size;
        double radius;
    } cases[] = {{{380, 500}, 18}, {{356, 60}, 12}, {{40, 24}, 12},
                 {{30, 30}, 40},   {{9, 7}, 3.5},   {{20, 10}, 0}};
    for (const auto& c : cases) {
        const QRegion outline = RoundedWindowShape::outline(c.size, c.radius);
        const double r = std::min({c.radius, c.size.width() / 2.0, c.size.height() / 2.0});
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(), QSizeF(c.size)), r, r);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                // A centre right on the arc may go either way.
                const QPointF centre(x + 0.5, y + 0.5);
                const bool in = shape.contains(centre);
                const bool onTheArc = std::ranges::any_of(
                    std::array{QPointF(0.02, 0), QPointF(-0.02, 0), QPointF(0, 0.02), QPointF(0, -0.02)},
                    [&](QPointF near) { return shape.contains(centre + near) != in; });
                if (!onTheArc)
                    QVERIFY2(outline.contains(QPoint(x, y)) == in,
                             qPrintable(QStringLiteral("%1x%2 r%3 at %4,%5")
                                            .arg(c.size.width())
                                            .arg(c.size.height())
                                            .arg(c.radius)
                                            .arg(x)
                                            .arg(y)));
            }
    }
    QVERIFY(RoundedWindowShape::outline(QSize(0, 10), 12).isEmpty());
}

// Without a compositor the clear corners would show black: the panel and its flyout are cut to their outline,
// following their size, and left whole again once a compositor runs.
void TestFloatingPanelController::cutToItsOutlineWithoutCompositing()
{
    m_compositing.set(false);
    auto panel = makePanel(QSize(380, 300));
    panel->show();
    QWidget* window = panel->panel();
    QCOMPARE(window->mask(), RoundedWindowShape::outline(QSize(380, 300), 12));
    m_view->setSize(QSize(380, 420));
    QTRY_COMPARE(window->size(), QSize(380, 420));
    QCOMPARE(window->mask(), RoundedWindowShape::outline(QSize(380, 420), 12));

    m_context.panelFlyout->show(QRect(12, 100, 356, 32), new SizedView(QSize(100, 150)));
    QWidget* flyout = panel->flyout()->window();
    QCOMPARE(flyout->mask(), RoundedWindowShape::outline(QSize(356, 150), 12));

    m_compositing.set(true);
    QVERIFY(window->mask().isEmpty() && flyout->mask().isEmpty());
    m_view->setSize(QSize(380, 300));
    QTRY_COMPARE(window->size(), QSize(380, 300));
    QVERIFY(window->mask().isEmpty());

    m_compositing.set(false);
    QCOMPARE(window->mask(), RoundedWindowShape::outline(QSize(380, 300), 12));
    QCOMPARE(flyout->mask(), RoundedWindowShape::outline(QSize(356, 150), 12));
}

QTEST_MAIN(TestFloatingPanelController)
#include "TestFloatingPanelController.moc"
