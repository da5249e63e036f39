/*
 * Checks that a component changed through its setters ends up the same as one built with the new
 * values, and that two of the setters keep quiet or take effect when they should. Each data row
 * pairs a factory with a change; the shared test builds the first version, changes it in a shown
 * window, builds the second version in another window, and compares geometry and pixels. The
 * windows must settle before the comparison, because layout and painting follow a setter through
 * posted events. Two more tests cover what pictures can't show: the signals of a checkbox and the
 * value a copy button writes on a click.
 */
#include "DesignSystem/ButtonStyle.h"
#include "DesignSystem/CopyOnHover.h"
#include "DesignSystem/CountPill.h"
#include "DesignSystem/FoldRow.h"
#include "DesignSystem/GripAvatar.h"
#include "DesignSystem/HostAvatar.h"
#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/OnTag.h"
#include "DesignSystem/PanelCheckbox.h"
#include "DesignSystem/PanelField.h"
#include "DesignSystem/PitchTimer.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StatusDot.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "TestClock.h"
#include "WidgetProbe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <functional>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

// One component: made with the first values or the second, and changed in place from the first to the
// second through its setters.
struct Case
{
    // Builds the widget with the first values for false and the second for true. It comes back
    // without a parent; Host adds it to a layout, which makes the window its owner.
    std::function<QWidget*(bool second, Test::TestClock&)> make;
    // Must turn a widget made with false into the equal of one made with true. A constructor
    // argument that differs between the two and has no setter call here makes the row fail.
    std::function<void(QWidget*)> change;
};

// Lets a row name its concrete widget type while Case stores one common signature. W has to be
// given explicitly, since it can't be deduced from a lambda.
template<class W> std::function<void(QWidget*)> as(std::function<void(W&)> change)
{
    // The cast is unchecked, so W must be the type that the make function of the same row returns.
    return [change](QWidget* w) { change(*static_cast<W*>(w)); };
}

// The component in a row as wide as the panel, laid out and shown.
struct Host
{
    // The stretch after the component takes up spare width, so a setter that alters the size hint
    // can show up in the geometry instead of being hidden by a component stretched over the row.
    explicit Host(QWidget* component) : component(component)
    {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(component);
        layout->addStretch();
        window.resize(380, 60);
        window.show();
        settle();
    }
    // Runs the clock's own settling first and then the event queue, so the layout requests and
    // repaints raised by a setter are dealt with before anything is measured.
    static void settle()
    {
        Test::TestClock::settle();
        QCoreApplication::processEvents();
    }
    // Owns the component through Qt's parent link, so the plain pointer below is valid for as long
    // as the Host lives and must not be deleted.
    QWidget window;
    QWidget* component;
};

} // namespace

// QTest keeps column values as QVariant, so Case has to be a known metatype before addColumn and
// QFETCH use it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Case)

class TestComponentSetters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest finds the rows by the name of the test plus "_data", so the two slots must be renamed
    // together.
    void changedInPlaceLooksMadeAnew_data();
    void changedInPlaceLooksMadeAnew();
    void checkboxFollowsTheModelWithoutReportingIt();
    void copyTakesTheNewValueAndHelp();
};

void TestComponentSetters::changedInPlaceLooksMadeAnew_data()
{
    QTest::addColumn<Case>("component");
    // A fixed moment in UTC keeps the timer row independent of the machine's date and time zone.
    const QDateTime act(QDate(2026, 12, 19), QTime(18, 58), Qt::UTC);
    QTest::newRow("row title gains a subtitle and dims") << Case{
        [](bool b, Test::TestClock& c) -> QWidget* {
            return b ? new RowTitle("Ada Lovelace", QString("Waiting · asked twice"), Theme::row, true, c)
                     : new RowTitle("Ada", std::nullopt, Theme::row, false, c);
        },
        as<RowTitle>([](RowTitle& t) {
            t.setTitle("Ada Lovelace");
            t.setSubtitle(QString("Waiting · asked twice"));
            t.setDimmed(true);
        })};
    QTest::newRow("row title loses its subtitle")
        << Case{[](bool b, Test::TestClock& c) -> QWidget* {
                    // The title and the text style are the same on both sides, so the row tests
                    // the removal of the subtitle and the dimming alone. The opposite direction is
                    // covered by the row before it.
                    return b ? new RowTitle("Bo", std::nullopt, Theme::title, false, c)
                             : new RowTitle("Bo", QString("Approve in your browser"), Theme::title, true, c);
                },
                as<RowTitle>([](RowTitle& t) {
                    t.setSubtitle(std::nullopt);
                    t.setDimmed(false);
                })};
    QTest::newRow("status text and tone")
        << Case{[](bool b, Test::TestClock&) -> QWidget* {
                    return b ? new RowStatus("On stage now", RowStatus::Tone::strong)
                             : new RowStatus("Next", RowStatus::Tone::muted);
                },
                as<RowStatus>([](RowStatus& s) {
                    s.setText("On stage now");
                    s.setTone(RowStatus::Tone::strong);
                })};
    QTest::newRow("count grows a digit")
        << Case{[](bool b, Test::TestClock&) -> QWidget* { return new CountPill(b ? 12 : 3); },
                as<CountPill>([](CountPill& p) { p.setCount(12); })};
    QTest::newRow("tag text") << Case{
        [](bool b, Test::TestClock&) -> QWidget* { return new OnTag(b ? "On stage" : "Live"); },
        as<OnTag>([](OnTag& t) { t.setText("On stage"); })};
    QTest::newRow("fold loses its count")
        << Case{[](bool b, Test::TestClock&) -> QWidget* {
                    // The optional is spelled out because nullopt and a bare number have no common
                    // type for the conditional operator.
                    return new FoldRow("Requests", true, b ? std::nullopt : std::optional<std::int64_t>(2));
                },
                as<FoldRow>([](FoldRow& f) { f.setCount(std::nullopt); })};
    QTest::newRow("fold gains a count") << Case{
        [](bool b, Test::TestClock&) -> QWidget* {
            return new FoldRow("Dismissed", false, b ? std::optional<std::int64_t>(10) : std::nullopt);
        },
        as<FoldRow>([](FoldRow& f) { f.setCount(10); })};
    QTest::newRow("fold with a new title")
        << Case{[](bool b, Test::TestClock&) -> QWidget* {
                    return new FoldRow(b ? "12 presented" : "1 presented", false, std::nullopt);
                },
                as<FoldRow>([](FoldRow& f) { f.setTitle("12 presented"); })};
    QTest::newRow("timer of a new act, off")
        << Case{[act](bool b, Test::TestClock& c) -> QWidget* {
                    // The second version starts 3600 seconds earlier, at 17:58 instead of 18:58,
                    // and is off where the first is on. The moment is captured by value, as the
                    // row runs after this function has returned.
                    return new PitchTimer(b ? act.addSecs(-3600) : act, !b, c);
                },
                as<PitchTimer>([act](PitchTimer& t) {
                    t.setStart(act.addSecs(-3600));
                    t.setOn(false);
                })};
    QTest::newRow("avatar of another presenter, live")
        << Case{[](bool b, Test::TestClock&) -> QWidget* {
                    // The size of 22 is the same in both versions; initials, index, ghost and live
                    // all change, and each has its setter below.
                    return b ? new InitialsAvatar("BK", 3, 22, false, true)
                             : new InitialsAvatar("AL", 0, 22, true, false);
                },
                as<InitialsAvatar>([](InitialsAvatar& a) {
                    a.setInitials("BK");
                    a.setIndex(3);
                    a.setGhost(false);
                    a.setLive(true);
                })};
    QTest::newRow("grip avatar") << Case{[](bool b, Test::TestClock&) -> QWidget* {
                                             return b ? new GripAvatar("CY", 4, 22, true)
                                                      : new GripAvatar("AL", 1, 22, false);
                                         },
                                         as<GripAvatar>([](GripAvatar& a) {
                                             a.setInitials("CY");
                                             a.setIndex(4);
                                             a.setGhost(true);
                                         })};
    QTest::newRow("host avatar goes live")
        << Case{[](bool b, Test::TestClock&) -> QWidget* { return new HostAvatar(32, b); },
                as<HostAvatar>([](HostAvatar& a) { a.setLive(true); })};
    QTest::newRow("status dot") << Case{[](bool b, Test::TestClock&) -> QWidget* { return new StatusDot(b); },
                                        as<StatusDot>([](StatusDot& d) { d.setOn(true); })};
    QTest::newRow("button label") << Case{
        [](bool b, Test::TestClock&) -> QWidget* {
            return new StyledButton(ButtonStyles::capsulePrimarySmall, b ? "Launch anyway" : "Launch");
        },
        as<StyledButton>([](StyledButton& s) { s.setLabel("Launch anyway"); })};
    QTest::newRow("field placeholder")
        << Case{[](bool b, Test::TestClock& c) -> QWidget* {
                    auto* field = new PanelField(b ? "Ada's evening" : "Name your event", false, false, c);
                    // Set for both versions, so the width is no source of difference and the
                    // placeholder is what the comparison sees.
                    field->setMinimumWidth(200);
                    return field;
                },
                as<PanelField>([](PanelField& f) { f.setPlaceholder("Ada's evening"); })};
}

// A render sets the new values on the widgets it keeps; the result must be what a new widget would show,
// in size as in pixels.
void TestComponentSetters::changedInPlaceLooksMadeAnew()
{
    QFETCH(Case, component);
    // Declared before both hosts, so it is destroyed after the widgets that were given it.
    Test::TestClock clock;
    Host changed(component.make(false, clock));
    component.change(changed.component);
    // The changed widget must be laid out again before its geometry is read. The second Host
    // settles in its own constructor.
    Host::settle();
    Host fresh(component.make(true, clock));
    // Geometry holds position and size within the window. Comparing it first tells a stale size
    // hint apart from a stale picture.
    QCOMPARE(changed.component->geometry(), fresh.component->geometry());
    QCOMPARE(Test::render(changed.component), Test::render(fresh.component));
}

void TestComponentSetters::checkboxFollowsTheModelWithoutReportingIt()
{
    PanelCheckbox box("Let the audience join", false);
    // QAbstractButton emits toggled when setChecked changes the state, so the zero count below
    // proves that setOn holds the signal back and doesn't merely avoid a click.
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    QSignalSpy clicked(&box, &QCheckBox::clicked);
    // Both directions are real changes, from the initial false to true and back, so neither call
    // can stay silent just because nothing changed.
    box.setOn(true);
    QVERIFY(box.isChecked());
    box.setOn(false);
    QVERIFY(!box.isChecked());
    QCOMPARE(toggled.count() + clicked.count(), 0);
    // The host's own click still reports.
    box.click();
    // Guards against a setOn that leaves the signals blocked for good.
    QCOMPARE(clicked.count(), 1);
}

void TestComponentSetters::copyTakesTheNewValueAndHelp()
{
    // Keeps a list of writes, so the test can tell one write of the new value from an extra write
    // of the old one.
    struct Clipboard final : PlainTextClipboard
    {
        bool put(const QString& text) override
        {
            writes.append(text);
            return true;
        }
        QStringList writes;
    } clipboard;
    // The clock and the clipboard are declared ahead of the window, so both outlive the button
    // that the window deletes.
    Test::TestClock clock;
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* copy = new CopyOnHover("https://join.example/AAAA1111", "Copy Ada's link", new QLabel("AAAA"),
                                 clock, clipboard);
    layout->addWidget(copy);
    window.show();
    // Both setters run before the click, so the write must use the value held at the time of the
    // click and not the one given to the constructor.
    copy->setValue("https://join.example/BBBB2222");
    copy->setHelp("Copy <b>Bo</b>'s link");
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
    QCOMPARE(clipboard.writes, QStringList{"https://join.example/BBBB2222"});
    QTextDocument shown;
    // Tool tips can be read as rich text, so the help is parsed the way HTML would be. The tags
    // around Bo must come back as characters; unescaped, they would vanish and leave "Copy Bo's
    // link".
    shown.setHtml(copy->toolTip());
    QCOMPARE(shown.toPlainText(), QStringLiteral("Copy <b>Bo</b>'s link"));
}

QTEST_MAIN(TestComponentSetters)
#include "TestComponentSetters.moc"
