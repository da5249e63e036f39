/*
 * Checks how tray clicks turn into either the click hook or a popped-up menu, with a fake tray
 * icon standing in for a real one. A table-driven test covers the static routing from click and
 * modifiers; the others build a controller around a fake, fire clicks at it and compare counters
 * with what the fake recorded. The controller owns the fake through a unique_ptr, so the raw
 * pointer a test keeps is good only while its controller lives.
 */
#include "FakeTrayIcon.h"
#include "MenuBarShell/StatusItemController.h"

#include <QAction>
#include <QApplication>
#include <QTest>

using namespace Zadizo;
using Route = StatusItemController::Route;

// QTest keeps table cells as QVariants, so addColumn and QFETCH need these types to be known to
// the meta-object system.
Q_DECLARE_METATYPE(Zadizo::TrayClick)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(Zadizo::StatusItemController::Route)

class TestStatusItemController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void route_data();
    void route();
    void clickRunsTheHook();
    void menuHoldsTheItemsOfThatMoment();
    void noItemsMeansAClick();
};

void TestStatusItemController::route_data()
{
    QTest::addColumn<TrayClick>("click");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Route>("route");
    QTest::newRow("click") << TrayClick::Primary << Qt::KeyboardModifiers() << Route::Click;
    QTest::newRow("right click") << TrayClick::Secondary << Qt::KeyboardModifiers() << Route::Menu;
    QTest::newRow("alt-click") << TrayClick::Primary << Qt::KeyboardModifiers(Qt::AltModifier) << Route::Menu;
    // Alt decides even with Control held too, so routing has to test for the Alt flag; comparing
    // the whole modifier set with Alt would fail this row.
    QTest::newRow("ctrl-alt-click") << TrayClick::Primary << (Qt::AltModifier | Qt::ControlModifier)
                                    << Route::Menu;
    QTest::newRow("ctrl-click") << TrayClick::Primary << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << Route::Click;
    QTest::newRow("shift right click")
        << TrayClick::Secondary << Qt::KeyboardModifiers(Qt::ShiftModifier) << Route::Menu;
    QTest::newRow("middle click") << TrayClick::Middle << Qt::KeyboardModifiers() << Route::Click;
    QTest::newRow("double click") << TrayClick::Double << Qt::KeyboardModifiers() << Route::Click;
}

void TestStatusItemController::route()
{
    QFETCH(TrayClick, click);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Route, route);
    QCOMPARE(StatusItemController::route(click, modifiers), route);
}

void TestStatusItemController::clickRunsTheHook()
{
    auto* tray = new Test::FakeTrayIcon;
    StatusItemController item{QIcon(), std::unique_ptr<TrayIcon>(tray)};
    QVERIFY(tray->shown);
    tray->click(TrayClick::Primary); // no hooks yet: nothing happens
    int clicks = 0;
    item.onClick = [&] { ++clicks; };
    tray->click(TrayClick::Primary);
    QCOMPARE(clicks, 1);
    QCOMPARE(tray->popUps, 0);
}

void TestStatusItemController::menuHoldsTheItemsOfThatMoment()
{
    auto* tray = new Test::FakeTrayIcon;
    StatusItemController item{QIcon(), std::unique_ptr<TrayIcon>(tray)};
    int clicks = 0;
    int asked = 0;
    item.onClick = [&] { ++clicks; };
    // Fresh actions on each call, numbered by it: the first menu must read "Show 1", the second
    // "Show 2". A menu kept from the first round would show the old number.
    item.menuItems = [&] {
        ++asked;
        return QList<QAction*>{new QAction(QString("Show %1").arg(asked)), new QAction("Quit")};
    };
    const auto texts = [](const QMenu* menu) {
        QStringList result;
        for (const QAction* action : menu->actions())
            result << action->text();
        return result;
    };

    for (const auto& [click, modifiers] :
         {std::pair{TrayClick::Secondary, Qt::KeyboardModifiers()},
          std::pair{TrayClick::Primary, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
        tray->click(click, modifiers);
        QVERIFY(tray->lastMenu);
        QCOMPARE(texts(tray->lastMenu), (QStringList{QString("Show %1").arg(asked), "Quit"}));
        QCOMPARE(item.openMenu(), tray->lastMenu.data());
        // A QPointer turns null when its object is deleted, so the action can still be asked about
        // after the menu has gone.
        QPointer<QAction> first = tray->lastMenu->actions().first();
        tray->lastMenu->hide();
        // The menu need not be gone when hide() returns, so this polls while events are processed.
        QTRY_VERIFY(!tray->lastMenu); // let go, with its items
        QVERIFY(!first);
        QVERIFY(!item.openMenu());
        tray->click(TrayClick::Primary); // and a plain click acts again
    }
    // Two rounds, each with one menu click and one plain click: the menu clicks asked for items
    // without running onClick.
    QCOMPARE(asked, 2);
    QCOMPARE(clicks, 2);
}

void TestStatusItemController::noItemsMeansAClick()
{
    auto* tray = new Test::FakeTrayIcon;
    StatusItemController item{QIcon(), std::unique_ptr<TrayIcon>(tray)};
    int clicks = 0;
    item.onClick = [&] { ++clicks; };
    // These clicks would route to the menu, but with no hook, and then with a hook that returns an
    // empty list, there is nothing to show. Each falls back to onClick: one here and two below
    // make three.
    tray->click(TrayClick::Secondary); // no item hook
    item.menuItems = [] { return QList<QAction*>{}; };
    tray->click(TrayClick::Secondary);
    tray->click(TrayClick::Primary, Qt::AltModifier);
    QCOMPARE(clicks, 3);
    QCOMPARE(tray->popUps, 0);
}

QTEST_MAIN(TestStatusItemController)
#include "TestStatusItemController.moc"
