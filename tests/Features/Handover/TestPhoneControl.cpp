/*
 * Drives a PhoneControl through a test fixture and checks which of its two buttons shows, what the
 * phone menu lists and what its entries send. Each case builds a Control, feeds it phones, and
 * finds child widgets by object name, so those names are part of what is tested. The menu is
 * compared as a flat list of strings. The last case draws a row with the control and its menu
 * below it into one picture and saves that as a PNG.
 */
#include "Core/BoundRender.h"
#include "DesignSystem/StatusDot.h"
#include "Features/Handover/PhoneControl.h"
#include "HandoverViewFixture.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;

namespace {

// The view is built from the model in the base, and as a member of the derived struct it is
// destroyed before that base is.
struct Control : HandoverViews
{
    std::unique_ptr<PhoneControl> view = std::make_unique<PhoneControl>(model);

    Control()
    {
        // Cases that look at this view change the phones and never call render themselves, so they
        // depend on this binding to keep it current.
        bindRender(*view, [this] { view->render(model.state()); });
    }

    template<class W = QWidget> W* find(const QString& name) const { return view->findChild<W*>(name); }
    // isVisibleTo tells whether the child would show if the view did, so no window has to be open.
    // The named child must exist, because the pointer is used unchecked.
    bool showing(const QString& name) const { return find(name)->isVisibleTo(view.get()); }
    QMenu* menu() const { return find<QMenu>(QStringLiteral("phoneMenu")); }
    QAction* item(const QString& text) const
    {
        // Icon text that is not set separately is derived from the action's text with mnemonic
        // ampersands removed, so a search uses the words as the host sees them. The first match
        // wins, and no match gives null.
        for (QAction* action : menu()->actions())
            if (action->iconText() == text)
                return action;
        return nullptr;
    }
};

// The menu as the host reads it: "---" for a divider, inert lines in brackets, the texts as drawn.
QStringList read(const QMenu* menu)
{
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        // Dividers are tested first, because a separator is enabled by default and would otherwise
        // be listed by its text.
        if (action->isSeparator())
            lines.append(QStringLiteral("---"));
        else if (!action->isEnabled())
            lines.append(QLatin1Char('(') + action->iconText() + QLatin1Char(')'));
        else
            lines.append(action->iconText());
    }
    return lines;
}

} // namespace

class TestPhoneControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect "Ends at 22:30" for an end of 22:30 UTC, which needs a known time zone and
    // time format.
    void initTestCase() { fixTimesOfDay(); }

    void withoutAPhoneStartsAHandover();
    void menuListsThePhonesAndTheEventsEnd_data();
    void menuListsThePhonesAndTheEventsEnd();
    void menuActions();
    void screenshots();
};

void TestPhoneControl::withoutAPhoneStartsAHandover()
{
    Control c;
    // A phone that only asks holds nothing yet.
    c.phones({remote(QStringLiteral("p1"), QStringLiteral("Ada's phone"), Wire::Remote::Status::asked)});
    QVERIFY(c.showing(QStringLiteral("phoneButton")));
    QVERIFY(!c.showing(QStringLiteral("phoneMenuButton")));
    QVERIFY(c.find(QStringLiteral("phoneButton"))
                ->toolTip()
                .contains(QStringLiteral("Run this event from your phone")));
    // The click lands in the centre of the button, so the button needs its geometry first.
    layOut(*c.view);
    QTest::mouseClick(c.find(QStringLiteral("phoneButton")), Qt::LeftButton);
    // Nothing settles the queue after the click, so the step has to change within the click
    // itself.
    QCOMPARE(c.handover.step.peek(), HandoverModel::Step(HandoverModel::Preparing{}));
}

void TestPhoneControl::menuListsThePhonesAndTheEventsEnd_data()
{
    using S = Wire::Remote::Status;
    QTest::addColumn<QList<Wire::Remote>>("remotes");
    // An empty string means that no end is known; the test turns it into nullopt.
    QTest::addColumn<QString>("endsBy");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<QStringList>("menu");
    // These entries close the menu in all rows, with or without an end time.
    const QStringList tail{"---", "Add another phone…", "Take back the controls"};
    QTest::newRow("one phone, no end known") << QList<Wire::Remote>{remote("p1", "Ada's phone", S::approved)}
                                             << "" << true << QStringList{"(Ada's phone: connected)"} + tail;
    // One connected phone among the two is enough to light the dot, and a known end adds a group
    // of its own between the phones and the tail.
    QTest::newRow("two phones, one connected, with an end")
        << QList<Wire::Remote>{remote("p1", "Ada's phone", S::approved, false),
                               remote("p2", "Desk", S::approved)}
        << "2026-12-19T22:30:00.000Z" << true
        << QStringList{"(Ada's phone: not connected)",
                       "(Desk: connected)",
                       "---",
                       "(Ends at 22:30)",
                       "Extend 30 minutes",
                       "Extend 1 hour"} +
               tail;
    QTest::newRow("none connected, an asking phone left out")
        << QList<Wire::Remote>{remote("p1", "Ada's phone", S::approved, false), remote("p3", "New", S::asked)}
        << "" << false << QStringList{"(Ada's phone: not connected)"} + tail;
    // The label must reach the host as typed. A single ampersand would be lost from the icon text
    // as a mnemonic mark, and the tags must stay plain characters.
    QTest::newRow("a label with an ampersand")
        << QList<Wire::Remote>{remote("p1", "Tom & Jerry's <b>phone</b>", S::approved)} << "" << true
        << QStringList{"(Tom & Jerry's <b>phone</b>: connected)"} + tail;
}

void TestPhoneControl::menuListsThePhonesAndTheEventsEnd()
{
    QFETCH(QList<Wire::Remote>, remotes);
    QFETCH(QString, endsBy);
    QFETCH(bool, dot);
    QFETCH(QStringList, menu);
    Control c;
    c.phones(remotes, endsBy.isEmpty() ? std::nullopt : std::optional(endsBy));
    QVERIFY(!c.showing(QStringLiteral("phoneButton")));
    QVERIFY(c.showing(QStringLiteral("phoneMenuButton")));
    QCOMPARE(c.find<StatusDot>(QStringLiteral("phoneDot"))->isOn(), dot);
    QCOMPARE(read(c.menu()), menu);
}

void TestPhoneControl::menuActions()
{
    using S = Wire::Remote::Status;
    Control c;
    // The link in this invite is the one the Scan step must carry at the end.
    c.api->invite = RemoteInvite{QStringLiteral("i1"), QStringLiteral("https://example.test/r/1"), {}};
    c.phones({remote("p1", "Ada's phone", S::approved), remote("p2", "Desk", S::approved)},
             QStringLiteral("2026-12-19T22:30:00.000Z"));
    // Drops whatever the setup called, so that the comparison below sees the menu's calls alone.
    c.api->calls.clear();
    c.item(QStringLiteral("Extend 30 minutes"))->trigger();
    c.item(QStringLiteral("Extend 1 hour"))->trigger();
    c.item(QStringLiteral("Take back the controls"))->trigger();
    // Taking back the controls sends one removal for each phone, in the order of the list.
    QCOMPARE(c.calls(), (QStringList{"extendEvent(30) t1", "extendEvent(60) t1", "removeRemote(p1) t1",
                                     "removeRemote(p2) t1"}));
    c.item(QStringLiteral("Add another phone…"))->trigger();
    TestClock::settle();
    QCOMPARE(c.handover.step.peek(),
             HandoverModel::Step(HandoverModel::Scan{QStringLiteral("https://example.test/r/1")}));

    // Once no phone holds the controls the button starts a handover again.
    c.phones({});
    QVERIFY(c.showing(QStringLiteral("phoneButton")));
}

void TestPhoneControl::screenshots()
{
    using S = Wire::Remote::Status;
    Control c;
    c.phones({remote("p1", "Ada's phone", S::approved), remote("p2", "Desk", S::approved, false)},
             QStringLiteral("2026-12-19T22:30:00.000Z"));
    // The control at the trailing end of a row, as the event row holds it, and its menu open under it.
    QWidget row;
    auto* line = new QHBoxLayout(&row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch();
    // A second control, owned by the row. The row is declared after the fixture and so is
    // destroyed first, which takes this control away while the model still exists.
    auto* control = new PhoneControl(c.model, &row);
    // This control has no render binding, so it is drawn once by hand.
    control->render(c.model.state());
    line->addWidget(control);
    const QImage column = writePanelShot(row, QStringLiteral("panel-phone-menu"));
    const QImage menu = control->findChild<QMenu*>(QStringLiteral("phoneMenu"))->grab().toImage();
    QImage picture(column.width(), column.height() + menu.height(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Theme::bgBase);
    QPainter p(&picture);
    p.drawImage(0, 0, column);
    // Puts the menu's right edge one panel padding inside the right edge of the row picture. With
    // a picture 400 wide, a menu 180 wide and a padding of 16, x would be 204.
    p.drawImage(column.width() - menu.width() - static_cast<int>(Theme::panelPadding), column.height(), menu);
    p.end();
    // The folder must already exist, since save creates none and its failure fails the case.
    QVERIFY(picture.save(qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath()) +
                         QStringLiteral("/panel-phone-menu.png")));
}

QTEST_MAIN(TestPhoneControl)
#include "TestPhoneControl.moc"
