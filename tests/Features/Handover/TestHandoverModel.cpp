/*
 * Runs HandoverModel on a test clock and checks its steps, its check-step fields and what it asks
 * of the lineup. Most tests use FakeLineup, which counts and records calls and takes one second of
 * clock time to mint or approve, so a test can act while an answer is still on its way. The steps
 * test reads small scripts: each line performs one action, lets the work settle and compares the
 * model's state as text. The last test swaps the fake for a real LineupModel behind
 * LineupHandover, to check the calls that leave the session.
 */
#include "../Lineup/LineupFakes.h"
#include "Core/TrackingScope.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Handover/LineupHandover.h"
#include "Features/Lineup/LineupModel.h"
#include "TestClock.h"

#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;
using Remote = LineupSnapshot::Remote;

namespace {

// Each invitation takes a second to mint and carries the next number, so a renewal shows as a new URL.
class FakeLineup final : public HandoverLineup
{
public:
    // The clock is kept by reference and must outlive the fake, so the tests declare it first.
    explicit FakeLineup(TestClock& clock) : m_clock(clock) {}

    QList<Remote> remotes() const override { return phones; }
    Task<std::optional<RemoteInvite>> mintRemoteInvite() override
    {
        ++mints;
        // Read and reset before the wait, so one request fails exactly one mint, even if another
        // starts meanwhile.
        const bool fail = std::exchange(failNextMint, false);
        co_await m_clock.sleep(1s);
        if (fail)
            co_return std::nullopt;
        const QString url = sameURL ? QStringLiteral("https://zadizo.test/pair/same")
                                    : QStringLiteral("https://zadizo.test/pair/%1").arg(++minted);
        co_return RemoteInvite{QStringLiteral("inv"), url, QStringLiteral("2026-12-19T05:00:00Z")};
    }
    // Only records the call. The phone stays in the list until a test takes it out, which is why
    // scripts have a separate "leaves" action.
    void removeRemote(const QString& id) override { removed << id; }
    Task<bool> approveRemote(QString id, QDateTime endsBy) override
    {
        approvals << id + " " + endsBy.toString(Qt::ISODate);
        // Taken before the wait, so the outcome is fixed when the call starts and a test can
        // change the flag while the call is in flight.
        const bool result = approveSucceeds;
        co_await m_clock.sleep(1s);
        co_return result;
    }

    // Replaces the phone with that id and puts it at the end of the list; without a status it is
    // only removed.
    void setPhone(const QString& id, std::optional<Remote::Status> status)
    {
        phones.removeIf([&](const Remote& r) { return r.id == id; });
        if (status)
            phones.append(Remote{id, QStringLiteral("Phone"), QStringLiteral("42"), *status, true});
    }

    QList<Remote> phones;
    // Counts every mint begun, while minted counts only the numbered URLs handed out. After one
    // failed mint the first code is still 1 although mints is 2.
    int mints = 0;
    int minted = 0;
    bool failNextMint = false;
    bool sameURL = false;
    bool approveSucceeds = true;
    QStringList removed;
    QStringList approvals;

private:
    TestClock& m_clock;
};

QString describe(const HandoverModel& model)
{
    // Has one overload per step and no catch-all, so a new kind of step fails to compile until it
    // gets a text here.
    struct Text
    {
        QString operator()(HandoverModel::Closed) const { return QStringLiteral("closed"); }
        QString operator()(HandoverModel::Preparing) const { return QStringLiteral("preparing"); }
        QString operator()(const HandoverModel::Scan& s) const { return "scan " + s.url.section(u'/', -1); }
        QString operator()(HandoverModel::Failed) const { return QStringLiteral("failed"); }
    };
    QString text = std::visit(Text{}, model.step.peek());
    // Approval is tracked apart from the step, so texts such as "closed approving" are valid
    // states.
    if (model.approving.peek())
        text += QStringLiteral(" approving");
    if (model.approveFailed.peek())
        text += QStringLiteral(" approveFailed");
    return text;
}

const QDateTime endsBy = QDateTime(QDate(2026, 12, 19), QTime(23, 15), Qt::UTC);

} // namespace

class TestHandoverModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steps_data();
    void steps();
    void fieldsOfTheCheckStep();
    void sameInvitationIsSilent();
    void goneWhileMinting();
    void overTheLineupSession();
};

void TestHandoverModel::steps_data()
{
    // Each line: an action, then the state it leaves. Actions: open, close, decline <id>, approve <id>,
    // wait <seconds>, asks|approved|leaves <id> (the lineup's phones), failmint, failapprove.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<int>("mints");

    QTest::newRow("invitation to approval")
        << QStringList{"open => preparing", "wait 1 => scan 1", "asks p1 => scan 1",
                       "approve p1 => scan 1 approving", "wait 1 => closed"}
        << QStringList{} << 1;
    // The code appears after 1 second and is held for 90. The new one then takes a second to mint,
    // so the old code stays up through second 91 and the next shows at 92.
    QTest::newRow("a new code every 90 seconds")
        << QStringList{"open => preparing", "wait 1 => scan 1",  "wait 89 => scan 1", "wait 1 => scan 1",
                       "wait 1 => scan 2",  "wait 90 => scan 2", "wait 1 => scan 3"}
        << QStringList{} << 3;
    // The asking phone keeps its code; once it is gone without a decline, the code is renewed.
    QTest::newRow("an asking phone holds the refresh only while it asks")
        << QStringList{"open => preparing", "wait 1 => scan 1",    "asks p1 => scan 1", "wait 90 => scan 1",
                       "wait 90 => scan 1", "leaves p1 => scan 1", "wait 90 => scan 1", "wait 1 => scan 2"}
        << QStringList{} << 2;
    QTest::newRow("minting fails, open retries")
        << QStringList{"failmint => closed", "open => preparing", "wait 1 => failed", "open => preparing",
                       "wait 1 => scan 1"}
        << QStringList{} << 2;
    // A second open while preparing must not start another mint, hence the total of 1.
    QTest::newRow("open while showing a code changes nothing")
        << QStringList{"open => preparing", "open => preparing", "wait 1 => scan 1", "open => scan 1",
                       "wait 1 => scan 1"}
        << QStringList{} << 1;
    // The invitation arrives after the close and must be dropped, not bring the handover back.
    QTest::newRow("close while minting stays closed")
        << QStringList{"open => preparing", "close => closed", "wait 1 => closed", "wait 90 => closed"}
        << QStringList{} << 1;
    QTest::newRow("decline while closed starts a handover")
        << QStringList{"asks p1 => closed", "decline p1 => preparing", "wait 1 => scan 1"}
        << QStringList{"p1"} << 1;
    QTest::newRow("decline keeps the old code until the new one")
        << QStringList{"open => preparing",    "wait 1 => scan 1",    "asks p1 => scan 1",
                       "decline p1 => scan 1", "leaves p1 => scan 1", "wait 1 => scan 2"}
        << QStringList{"p1"} << 2;
    // p0 is already approved, so closing leaves it alone and removes only p1 and p2, in lineup
    // order.
    QTest::newRow("close removes only asking phones")
        << QStringList{"approved p0 => closed", "open => preparing", "wait 1 => scan 1",
                       "asks p1 => scan 1",     "asks p2 => scan 1", "close => closed"}
        << QStringList{"p1", "p2"} << 1;
    // The second approve comes while the first is in flight and is ignored, so three actions make
    // two calls. Sending again also clears the failure mark.
    QTest::newRow("a failed approval can be repeated") << QStringList{"open => preparing",
                                                                      "wait 1 => scan 1",
                                                                      "failapprove => scan 1",
                                                                      "approve p1 => scan 1 approving",
                                                                      "approve p1 => scan 1 approving",
                                                                      "wait 1 => scan 1 approveFailed",
                                                                      "approve p1 => scan 1 approving",
                                                                      "wait 1 => closed"}
                                                       << QStringList{} << 1;
    // The approval outlives the close and ends the newly opened handover too, though its own
    // invitation lands in the same second. Both opens had started a mint, hence 2.
    QTest::newRow("an approval lands after close") << QStringList{"open => preparing",
                                                                  "wait 1 => scan 1",
                                                                  "approve p1 => scan 1 approving",
                                                                  "close => closed approving",
                                                                  "open => preparing approving",
                                                                  "wait 1 => closed"}
                                                   << QStringList{} << 2;
}

void TestHandoverModel::steps()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, removed);
    QFETCH(int, mints);

    TestClock clock;
    auto lineup = std::make_shared<FakeLineup>(clock);
    HandoverModel model(lineup, clock);
    int approvals = 0;
    for (const auto& line : script) {
        // "approve p1 => scan 1 approving" splits into the words "approve" and "p1", and the
        // expected state "scan 1 approving".
        const auto action = line.section(QStringLiteral(" => "), 0, 0).split(u' ');
        const auto expected = line.section(QStringLiteral(" => "), 1);
        const auto& verb = action[0];
        if (verb == u"open")
            model.open();
        else if (verb == u"close")
            model.close();
        else if (verb == u"decline")
            model.decline(action[1]);
        else if (verb == u"approve") {
            // Checked before the call, because approve() itself sets the flag. Only approvals the
            // model should pass on are counted.
            if (!model.approving.peek())
                ++approvals;
            model.approve(action[1], endsBy);
        } else if (verb == u"wait")
            clock.advance(std::chrono::seconds(action[1].toInt()));
        else if (verb == u"asks")
            lineup->setPhone(action[1], Remote::Status::asked);
        else if (verb == u"approved")
            lineup->setPhone(action[1], Remote::Status::approved);
        else if (verb == u"leaves")
            lineup->setPhone(action[1], std::nullopt);
        else if (verb == u"failmint")
            lineup->failNextMint = true;
        else if (verb == u"failapprove")
            lineup->approveSucceeds = false;
        else
            QFAIL(qPrintable("unknown action " + line));
        // Lets started tasks reach their first wait, so the state is read after the action has
        // taken effect but before any more clock time passes.
        TestClock::settle();
        // The fake has already taken its result by now, so "failapprove" affects a single approval
        // and the next one succeeds.
        if (verb == u"approve")
            lineup->approveSucceeds = true;
        QVERIFY2(describe(model) == expected, qPrintable(line + " gave " + describe(model)));
    }
    QCOMPARE(lineup->removed, removed);
    QCOMPARE(lineup->mints, mints);
    QCOMPARE(lineup->approvals.size(), approvals);
    if (approvals)
        QCOMPARE(lineup->approvals.first(), QStringLiteral("p1 2026-12-19T23:15:00Z"));
}

void TestHandoverModel::fieldsOfTheCheckStep()
{
    TestClock clock;
    auto lineup = std::make_shared<FakeLineup>(clock);
    HandoverModel model(lineup, clock);
    // Fills both fields afresh before each action, so each check shows what that action alone
    // clears.
    const auto check = [&] {
        model.endsByChoice = endsBy;
        model.acknowledged = true;
    };

    check();
    model.open();
    QCOMPARE(model.endsByChoice.peek(), std::nullopt);
    QCOMPARE(model.acknowledged.peek(), false);
    clock.advance(1s);

    check();
    model.decline(QStringLiteral("p1"));
    // Turning a phone away keeps the chosen end time, which belongs to the event, but drops the
    // tick: the next phone needs a new consent. Opening and closing clear both.
    QCOMPARE(model.endsByChoice.peek(), std::optional(endsBy));
    QCOMPARE(model.acknowledged.peek(), false);

    check();
    model.close();
    QCOMPARE(model.endsByChoice.peek(), std::nullopt);
    QCOMPARE(model.acknowledged.peek(), false);
    // Lets the work started by the decline run out while the model and the fake still exist.
    clock.advance(5s);
}

void TestHandoverModel::sameInvitationIsSilent()
{
    TestClock clock;
    auto lineup = std::make_shared<FakeLineup>(clock);
    lineup->sameURL = true;
    HandoverModel model(lineup, clock);
    model.open();
    clock.advance(1s);
    int notices = 0;
    // Starts watching only after the first code is up, so any notice must come from the renewal.
    TrackingScope scope([&] { ++notices; });
    scope.read([&] { (void)model.step(); });
    // 90 seconds of holding the code plus 1 to mint the next. The mint count proves that the
    // renewal took place, so the silence means the equal step was not announced.
    clock.advance(91s);
    QCOMPARE(lineup->mints, 2);
    QCOMPARE(notices, 0);
}

void TestHandoverModel::goneWhileMinting()
{
    TestClock clock;
    auto lineup = std::make_shared<FakeLineup>(clock);
    auto model = std::make_unique<HandoverModel>(lineup, clock);
    model->open();
    model->approve(QStringLiteral("p1"), endsBy);
    // Lets both the mint and the approval start, so each is waiting on the clock when the model is
    // destroyed.
    TestClock::settle();
    model.reset();
    // Longer than the 91 seconds to a renewal, so a task that outlived the model would either
    // touch it or mint again.
    clock.advance(100s);
    QCOMPARE(lineup->mints, 1);

    // Gone before its invitation task even started.
    auto brief = std::make_unique<HandoverModel>(lineup, clock);
    brief->open();
    // No settling in between: the model goes while its task is still waiting to run, and the count
    // must stay at 1.
    brief.reset();
    clock.advance(100s);
    QCOMPARE(lineup->mints, 1);
}

void TestHandoverModel::overTheLineupSession()
{
    TestClock clock;
    auto socket = std::make_shared<FakeSocket>(clock);
    auto commands = std::make_shared<FakeCommands>();
    commands->invite = RemoteInvite{QStringLiteral("inv-1"), QStringLiteral("https://zadizo.test/pair/abc"),
                                    QStringLiteral("2026-12-19T05:00:00Z")};
    // Declared before the model, and so destroyed after it, because the model reaches the session
    // through LineupHandover.
    LineupModel session(socket, commands, clock);
    HandoverModel model(std::make_shared<LineupHandover>(session), clock);

    // Without a session token nothing reaches the service.
    model.open();
    TestClock::settle();
    // Fails at once, with no clock time spent, because the request is turned down before it
    // becomes a command. The approval below fails the same way.
    QCOMPARE(describe(model), QStringLiteral("failed"));
    model.approve(QStringLiteral("p1"), endsBy);
    TestClock::settle();
    QCOMPARE(describe(model), QStringLiteral("failed approveFailed"));
    model.decline(QStringLiteral("p1"));
    TestClock::settle();
    QCOMPARE(commands->calls, QStringList{});

    session.start(QStringLiteral("tok"));
    TestClock::settle();
    LineupSnapshot snapshot;
    snapshot.remotes = {Remote{QStringLiteral("p2"), QStringLiteral("Phone"), QStringLiteral("7"),
                               Remote::Status::asked, true}};
    // The snapshot is how the session learns of p2. Closing then finds it asking and removes it,
    // which explains the first command in the list below.
    session.apply(snapshot);
    model.close();
    model.open();
    TestClock::settle();
    QCOMPARE(describe(model), QStringLiteral("scan abc"));
    model.approve(QStringLiteral("p2"), endsBy);
    TestClock::settle();
    QCOMPARE(describe(model), QStringLiteral("closed"));
    // Keeps only the commands about remotes, in the order sent: the close, the new open, then the
    // approval, each with the token given to start().
    QCOMPARE(commands->calls.filter(QStringLiteral("Remote")),
             (QStringList{"removeRemote(p2) tok", "mintRemoteInvite() tok",
                          "approveRemote(p2,2026-12-19T23:15:00Z) tok"}));
    session.stop();
    commands->releaseAll();
}

QTEST_GUILESS_MAIN(TestHandoverModel)
#include "TestHandoverModel.moc"
