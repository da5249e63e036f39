/*
 * Drives the handover panel through its widgets and checks what it shows and which calls reach the
 * fake service. Group joins a HandoverGroup view to the fixture's model; tests change the model,
 * the phones, the screens, the power reading or the clock, let pending work settle, then read
 * widgets by object name. Clicks go the other way, from widget to model to recorded calls. The
 * data-driven tests cover which step is on show, which end time is picked, the warnings and when
 * the hand over button is ready. The last test only writes pictures of the panel.
 */
#include "Core/BoundRender.h"
#include "DesignSystem/StyledButton.h"
#include "Features/Handover/HandOverButton.h"
#include "Features/Handover/HandoverCheck.h"
#include "Features/Handover/HandoverGroup.h"
#include "Features/Handover/MarkedLabel.h"
#include "Features/Handover/ScanStep.h"
#include "HandoverViewFixture.h"
#include "QrDecode.h"

#include <QCheckBox>
#include <QMenu>
#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

namespace {

// The notes are compared as whole list entries, so these texts must match the panel's word for
// word.
const QString fullDay = QStringLiteral(
    "This event has run its full day, so it can't be handed over. End it and launch a new one");
const QString noVenue = QStringLiteral("No venue screen is connected. Connect it before you close the lid");
const QString onBattery = QStringLiteral("This computer is on battery. Plug it in before you close the lid: "
                                         "on battery, a closed computer goes to sleep");
const QString timelessAgreement = QStringLiteral(
    "With the lid closed, this computer stays awake and keeps your event on the venue screen. It ends when "
    "you end it from your phone, at its end time, or 30 minutes after the charger or the venue screen is "
    "unplugged.");

// The group bound as the panel's root will bind it; ask() has a phone ask for the controls.
struct Group : HandoverViews
{
    // The model and mac come from the base, which is built before this member and destroyed after
    // it, so the view can use them for its whole life.
    std::unique_ptr<HandoverGroup> view = std::make_unique<HandoverGroup>(model, mac);

    Group()
    {
        // The lambda keeps this, so a Group has to stay where it was built.
        bindRender(*view, [this] { view->render(model.state()); });
    }

    // Puts one asking phone, p1, in the lineup. The optional times are the event's end and its
    // latest allowed end, as the service's text.
    void ask(std::optional<QString> endsBy = {}, std::optional<QString> capAt = {})
    {
        phones({remote(QStringLiteral("p1"), QStringLiteral("Ada's phone"), Wire::Remote::Status::asked)},
               std::move(endsBy), std::move(capAt));
    }
    // Gives null when no child has that name and type, and the callers here use the result
    // unchecked, so a renamed widget crashes the test instead of failing a comparison.
    template<class W = QWidget> W* find(const QString& name) const { return view->findChild<W*>(name); }
    // Asks whether the widget would show if the view did. Plain isVisible() would be false for
    // everything while the view itself has not been shown.
    bool showing(const QString& name) const { return find(name)->isVisibleTo(view.get()); }
    QStringList notes() const { return Test::notes(*view); }
    QString endLabel() const
    {
        return find<StyledButton>(QStringLiteral("endTimeButton"))->findChild<MarkedLabel*>()->text();
    }
    QString agreement() const { return find<QLabel>(QStringLiteral("agreementNote"))->text(); }
    QMenu* endMenu() const { return find<QMenu>(QStringLiteral("endTimeMenu")); }
    // The mouse click lands on the widget's centre, so the panel is laid out first to give it a
    // real size. Settling afterwards lets the work started by the click finish before the test
    // looks.
    void click(const QString& name)
    {
        layOut(*view);
        QTest::mouseClick(find(name), Qt::LeftButton);
        TestClock::settle();
    }
    void shot(const QString& name)
    {
        TestClock::settle();
        writePanelShot(*view, QStringLiteral("panel-") + name);
    }
};

QStringList texts(const QMenu* menu)
{
    QStringList shown;
    for (const QAction* action : menu->actions())
        shown.append(action->text());
    return shown;
}

} // namespace

class TestHandoverGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fixTimesOfDay(); }

    void stepFollowsTheAskingPhoneThenTheHandover_data();
    void stepFollowsTheAskingPhoneThenTheHandover();
    void headerAndStepActions();
    void scanStepCodeReadsAsTheInvitation();
    void shownEndTime_data();
    void shownEndTime();
    void agreementWithAndWithoutATime();
    void endTimeMenuOffersEveryOptionWithItsDistance_data();
    void endTimeMenuOffersEveryOptionWithItsDistance();
    void venueWarning_data();
    void venueWarning();
    void batteryWarningFollowsThePowerSourceOnTheTick();
    void handOverIsReadyOnlyWhenTickedAndNotApproving_data();
    void handOverIsReadyOnlyWhenTickedAndNotApproving();
    void failedApprovalShowsItsNoteAndCanBeSentAgain();
    void stepLeftOpenAcrossAQuarterHourSendsTheTimeThenShown();
    void screenshots();
};

// An asking phone wins over the handover's own step: the first two rows differ only in the step
// and both show the check. Without one the step decides, and preparing and closed share the
// waiting content.
void TestHandoverGroup::stepFollowsTheAskingPhoneThenTheHandover_data()
{
    QTest::addColumn<bool>("asking");
    QTest::addColumn<HandoverModel::Step>("step");
    QTest::addColumn<QString>("content");
    const HandoverModel::Step scan = HandoverModel::Scan{QStringLiteral("https://example.test/r/1")};
    QTest::newRow("asking while scanning") << true << scan << "CheckStep";
    QTest::newRow("asking with no handover under way")
        << true << HandoverModel::Step(HandoverModel::Closed{}) << "CheckStep";
    QTest::newRow("scan") << false << scan << "ScanStep";
    QTest::newRow("failed") << false << HandoverModel::Step(HandoverModel::Failed{}) << "failedStep";
    QTest::newRow("preparing") << false << HandoverModel::Step(HandoverModel::Preparing{}) << "waitingStep";
    QTest::newRow("closed") << false << HandoverModel::Step(HandoverModel::Closed{}) << "waitingStep";
}

void TestHandoverGroup::stepFollowsTheAskingPhoneThenTheHandover()
{
    QFETCH(bool, asking);
    QFETCH(HandoverModel::Step, step);
    QFETCH(QString, content);
    Group g;
    if (asking)
        g.ask();
    g.handover.step = step;
    TestClock::settle();
    QStringList shown;
    // Collects every step widget on show, so the comparison fails both when the right one is
    // missing and when a second one is left visible.
    for (const char* name : {"CheckStep", "ScanStep", "failedStep", "waitingStep"})
        if (g.showing(name))
            shown.append(name);
    QCOMPARE(shown, QStringList{content});
    QCOMPARE(g.showing("notMyPhoneButton"), asking);
    QVERIFY(g.showing("cancelButton"));
}

void TestHandoverGroup::headerAndStepActions()
{
    Group g;
    // The invitation has to be in place before the retry, since its URL is what the scan step must
    // then carry.
    g.api->invite = RemoteInvite{QStringLiteral("i1"), QStringLiteral("https://example.test/r/1"), {}};
    g.phones({});
    g.handover.step = HandoverModel::Failed{};
    TestClock::settle();
    g.click("tryAgainButton");
    QCOMPARE(g.handover.step.peek(),
             HandoverModel::Step(HandoverModel::Scan{QStringLiteral("https://example.test/r/1")}));
    QVERIFY(g.showing("ScanStep"));

    g.ask();
    g.click("notMyPhoneButton");
    QVERIFY(g.calls().contains(QStringLiteral("removeRemote(p1) t1")));
    // One invitation came from trying again, the second from turning the phone away.
    QCOMPARE(g.calls().count(QStringLiteral("mintRemoteInvite() t1")), 2);

    // Cleared so that the list below holds only what cancelling causes. The fixture still lists p1
    // as asking after the earlier removal, which is why cancelling removes it once more.
    g.api->calls.clear();
    g.click("cancelButton");
    QCOMPARE(g.handover.step.peek(), HandoverModel::Step(HandoverModel::Closed{}));
    QCOMPARE(g.calls(), QStringList{QStringLiteral("removeRemote(p1) t1")});
}

void TestHandoverGroup::scanStepCodeReadsAsTheInvitation()
{
    Group g;
    const QString url = QStringLiteral("https://zadizo.example.test/r/7Q4K-M2XD-91ZP?from=panel");
    g.handover.step = HandoverModel::Scan{url};
    TestClock::settle();
    layOut(*g.view);
    auto* scan = g.find<ScanStep>(QStringLiteral("ScanStep"));
    QCOMPARE(scan->url(), url);
    // Ink modules on the panel's black: the bright pixels are the code.
    const auto bright = [](QRgb pixel) { return qGray(pixel) > 128; };
    // Reads the code back from the drawn pixels, so the whole URL, its query included, has to
    // survive the drawing at the size the panel gives it.
    QCOMPARE(decodeQr(scan->grab().toImage(), bright), url);

    // A renewed invitation redraws the same code in place.
    const QString renewed = QStringLiteral("https://zadizo.example.test/r/8R5L-N3YE-02AQ?from=panel");
    g.handover.step = HandoverModel::Scan{renewed};
    TestClock::settle();
    QCOMPARE(g.find<ScanStep>(QStringLiteral("ScanStep")), scan);
    QCOMPARE(decodeQr(scan->grab().toImage(), bright), renewed);
}

void TestHandoverGroup::shownEndTime_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("endsBy");
    QTest::addColumn<QString>("capAt");
    QTest::addColumn<QString>("shown");
    // An empty text means no such time: wire() turns it into no value, and in the last column it
    // means that no end time can be offered.
    const auto row = [](const char* name, const char* choice, const char* endsBy, const char* capAt,
                        const char* shown) {
        QTest::newRow(name) << QString(choice) << QString(endsBy) << QString(capAt) << QString(shown);
    };
    // At 20:07:30 the offers are 21:15, 22:15, 23:15, 00:15, 02:15 and 04:15.
    row("a choice among the options, over a later end", "21:15", "23:30", "", "21:15");
    // 21:20 is not among the offers, so it is dropped. The event's own end counts as an option
    // even off the quarter hours, so 23:30 takes over.
    row("a stale choice falls to the event's end", "21:20", "23:30", "", "23:30");
    row("a known later end", "", "20:40", "", "20:40");
    // An end equal to now has already passed. Two hours on is 22:07:30, which rounds up to 22:15.
    row("an end passed: the quarter hour two hours out", "", "20:07:30", "", "22:15");
    row("a stale choice and no end: the quarter hour two hours out", "21:20", "", "", "22:15");
    // The cap at 21:30 rules out 22:15 and everything after it, leaving 21:15 as the only option.
    row("the quarter hour capped: the last option", "", "", "21:30", "21:15");
    row("a cap before the first offer is the one option", "", "", "20:40", "20:40");
    row("a cap passed: nothing to offer", "", "", "20:00", "");
}

void TestHandoverGroup::shownEndTime()
{
    QFETCH(QString, choice);
    QFETCH(QString, endsBy);
    QFETCH(QString, capAt);
    QFETCH(QString, shown);
    // Times of the evening of the fixture's day, as the service writes them.
    const auto wire = [](const QString& time) {
        // Five characters means hours and minutes, so "21:15" gains ":00" and becomes
        // 2026-12-19T21:15:00.000Z; "20:07:30" already has its seconds and is used as it is.
        return time.isEmpty()
                   ? std::nullopt
                   : std::optional(QStringLiteral("2026-12-19T%1%2.000Z")
                                       .arg(time, time.size() == 5 ? QStringLiteral(":00") : QString()));
    };
    Group g;
    // Set before the phone asks, so that the offers are counted from 20:07:30.
    g.clock.setWallNow(at(QStringLiteral("2026-12-19T20:07:30.000Z")));
    g.ask(wire(endsBy), wire(capAt));
    if (!choice.isEmpty())
        g.handover.endsByChoice = at(*wire(choice));
    TestClock::settle();

    // The end time button, the hand over control and the full-day note move together: with no time
    // left to offer, both controls go and the note explains why.
    QCOMPARE(g.showing("endTimeButton"), !shown.isEmpty());
    QCOMPARE(g.showing("HandOverButton"), !shown.isEmpty());
    QCOMPARE(g.notes().contains(fullDay), shown.isEmpty());
    if (shown.isEmpty()) {
        QCOMPARE(g.agreement(), timelessAgreement);
        return;
    }
    QCOMPARE(g.endLabel(), shown);
    // The sentence the presenter agrees to must name the same time as the button, since both
    // describe one choice.
    QVERIFY2(
        g.agreement().contains(QStringLiteral(" at ") + shown + QStringLiteral(" once nobody is presenting")),
        qPrintable(g.agreement()));
}

void TestHandoverGroup::agreementWithAndWithoutATime()
{
    QCOMPARE(HandoverCheck::agreement(at(QStringLiteral("2026-12-19T21:30:00.000Z"))),
             QStringLiteral(
                 "With the lid closed, this computer stays awake and keeps your event on the venue screen. "
                 "It ends when you end it from your phone, at 21:30 once nobody is presenting, or 30 "
                 "minutes after the charger or the venue screen is unplugged."));
    QCOMPARE(HandoverCheck::agreement(std::nullopt), timelessAgreement);
}

void TestHandoverGroup::endTimeMenuOffersEveryOptionWithItsDistance_data()
{
    QTest::addColumn<QString>("endsBy");
    QTest::addColumn<QString>("first");
    // From 20:07:30 to 20:40 is 32.5 minutes, which rounds to 33. The other row is 92.5 minutes,
    // about 1.54 hours, shown as 1.5.
    QTest::newRow("half an hour left") << "2026-12-19T20:40:00.000Z"
                                       << "20:40 · in 33 min";
    QTest::newRow("an hour and a half left") << "2026-12-19T21:40:00.000Z"
                                             << "21:40 · in 1.5 hours";
}

void TestHandoverGroup::endTimeMenuOffersEveryOptionWithItsDistance()
{
    QFETCH(QString, endsBy);
    QFETCH(QString, first);
    Group g;
    g.clock.setWallNow(at(QStringLiteral("2026-12-19T20:07:30.000Z")));
    g.ask(endsBy);
    // The event's current end leads the list even when it is later than the next entry, as 21:40
    // is before 21:15. The distances are rounded: 21:15 is 67.5 minutes away and reads as 1 hour.
    QCOMPARE(texts(g.endMenu()),
             (QStringList{first, "21:15 · in 1 hour", "22:15 · in 2 hours", "23:15 · in 3 hours",
                          "00:15 · in 4 hours", "02:15 · in 6 hours", "04:15 · in 8 hours"}));
    QCOMPARE(
        g.find(QStringLiteral("endTimeButton"))->toolTip().contains("Choose when the event ends by itself"),
        true);

    // Entry 0 is the current end and entry 1 is 21:15, so entry 2 is 22:15. Once picked, it
    // replaces the event's end on the button.
    g.endMenu()->actions().at(2)->trigger();
    TestClock::settle();
    QCOMPARE(g.handover.endsByChoice.peek(), at(QStringLiteral("2026-12-19T22:15:00.000Z")));
    QCOMPARE(g.endLabel(), QStringLiteral("22:15"));
}

void TestHandoverGroup::venueWarning_data()
{
    QTest::addColumn<int>("externals");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("warned");
    QTest::newRow("none") << 0 << 0 << true;
    // A screen that is only detected still warns; it has to be the chosen one.
    QTest::newRow("detected, not chosen") << 1 << 0 << true;
    QTest::newRow("connected") << 1 << 2 << false;
    QTest::newRow("one of several") << 2 << 3 << false;
}

void TestHandoverGroup::venueWarning()
{
    QFETCH(int, externals);
    QFETCH(int, chosen);
    QFETCH(bool, warned);
    Group g;
    // A chosen value of 0 in the table stands for no display and is passed as an empty optional.
    g.screens(externals, chosen ? std::optional<DisplayID>(DisplayID(chosen)) : std::nullopt);
    g.ask();
    QCOMPARE(g.notes().contains(noVenue), warned);
    QVERIFY(!g.notes().contains(onBattery));
}

void TestHandoverGroup::batteryWarningFollowsThePowerSourceOnTheTick()
{
    Group g;
    g.ask();
    QCOMPARE(g.notes(), (QStringList{noVenue, g.agreement()}));

    // The system says nothing of the change: only the 2-second re-check reads it.
    g.power->reading.onPower = false;
    // Half the re-check period: the new reading must not show yet. The next second completes the
    // two and brings the warning.
    g.clock.advance(1s);
    QVERIFY(!g.notes().contains(onBattery));
    g.clock.advance(1s);
    QCOMPARE(g.notes().mid(0, 2), (QStringList{noVenue, onBattery}));

    // An unknown power source gives no warning; only a definite reading of battery does.
    g.power->reading.onPower = std::nullopt;
    g.clock.advance(2s);
    QVERIFY(!g.notes().contains(onBattery));

    g.power->reading.onPower = true;
    g.clock.advance(2s);
    QVERIFY(!g.notes().contains(onBattery));
    QVERIFY(g.power->reads > 0);
}

void TestHandoverGroup::handOverIsReadyOnlyWhenTickedAndNotApproving_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("approving");
    QTest::newRow("unticked") << false << false;
    QTest::newRow("ticked") << true << false;
    QTest::newRow("ticked, approval in flight") << true << true;
    QTest::newRow("unticked, approval in flight") << false << true;
}

void TestHandoverGroup::handOverIsReadyOnlyWhenTickedAndNotApproving()
{
    QFETCH(bool, ticked);
    QFETCH(bool, approving);
    Group g;
    g.ask();
    if (ticked)
        g.click("acknowledgeCheckbox");
    QCOMPARE(g.handover.acknowledged.peek(), ticked);
    // Set directly on the model, so no approval has been sent and the count at the end comes from
    // the click alone.
    g.handover.approving = approving;
    TestClock::settle();

    const bool ready = ticked && !approving;
    QCOMPARE(g.find<HandOverButton>(QStringLiteral("HandOverButton"))->ready(), ready);
    // These two names differ from the control that holds them only in the case of the first
    // letter, and object names are case-sensitive. Exactly one of the two is on show at a time.
    QCOMPARE(g.showing("handOverButton"), ready);
    QCOMPARE(g.showing("handOverLabel"), !ready);
    // When not ready, the click goes to the label in the button's place, which must send nothing.
    g.click(ready ? "handOverButton" : "handOverLabel");
    QCOMPARE(g.calls().filter(QStringLiteral("approveRemote")).size(), ready ? 1 : 0);
}

void TestHandoverGroup::failedApprovalShowsItsNoteAndCanBeSentAgain()
{
    const QString failed = QStringLiteral("That didn't go through. Scan the code again from your phone");
    Group g;
    g.ask();
    g.click("acknowledgeCheckbox");
    g.api->succeed = false;
    g.click("handOverButton");
    QVERIFY(g.notes().contains(failed));
    // A failure keeps the tick and leaves the button ready, so sending again takes one click and
    // no new consent.
    QVERIFY(g.find<QCheckBox>(QStringLiteral("acknowledgeCheckbox"))->isChecked());
    QVERIFY(g.showing("handOverButton"));

    g.api->succeed = true;
    g.click("handOverButton");
    // The text stops after the comma, so both attempts count whatever end time they carry.
    QCOMPARE(g.calls().filter(QStringLiteral("approveRemote(p1,")).size(), 2);
    QVERIFY(!g.notes().contains(failed));
}

// The button sends the end on show, and what is on show moves on with the clock while the step stays open.
void TestHandoverGroup::stepLeftOpenAcrossAQuarterHourSendsTheTimeThenShown()
{
    Group g;
    g.ask();
    g.click("acknowledgeCheckbox");
    // Nothing was chosen and the event has no end, so the button shows the quarter hour two hours
    // out. Ten minutes of clock time carry it over a mark, from 22:00 to 22:15.
    QCOMPARE(g.endLabel(), QStringLiteral("22:00"));
    g.clock.advance(10min);
    QCOMPARE(g.endLabel(), QStringLiteral("22:15"));
    QCOMPARE(texts(g.endMenu()).first(), QStringLiteral("21:15 · in 1 hour"));
    g.click("handOverButton");
    // The time sent must be the 22:15 now on show, not the 22:00 that stood there when the box was
    // ticked.
    QCOMPARE(g.calls().filter(QStringLiteral("approveRemote")),
             QStringList{QStringLiteral("approveRemote(p1,2026-12-19T22:15:00Z) t1")});
}

// Checks nothing itself. Each picture gets a fresh Group in its own block, so no phone, tick or
// warning carries over into the next one.
void TestHandoverGroup::screenshots()
{
    {
        Group g;
        g.handover.step = HandoverModel::Preparing{};
        g.shot(QStringLiteral("handover-waiting"));
    }
    {
        Group g;
        g.handover.step = HandoverModel::Scan{QStringLiteral("https://zadizo.example.test/r/7Q4K-M2XD-91ZP")};
        g.shot(QStringLiteral("handover-scan"));
    }
    {
        Group g;
        g.handover.step = HandoverModel::Failed{};
        g.shot(QStringLiteral("handover-failed"));
    }
    {
        Group g;
        g.power->reading.onPower = false;
        g.ask();
        g.shot(QStringLiteral("handover-check-warnings"));
    }
    {
        Group g;
        g.screens(1, 2);
        g.ask(QStringLiteral("2026-12-19T23:30:00.000Z"));
        g.click("acknowledgeCheckbox");
        g.shot(QStringLiteral("handover-check-ready"));
    }
}

// Widgets need a full application object, unlike the model and time tests, which run without a
// GUI.
QTEST_MAIN(TestHandoverGroup)
#include "TestHandoverGroup.moc"
