/*
 * Starts the service program once with one host account, then drives the sign-in, lineup, access
 * and update models against it over its real address. Test functions run in the order they are
 * declared, and that order matters: the approved sign-in leaves the session token that the lineup
 * and access tests need. Answers arrive through the event loop, so a step that depends on one
 * waits for the model's state to change before reading it. Server commands make changes from
 * outside the client, or show what the service recorded about it.
 */
#include "AwaitTask.h"
#include "FakeSecretStore.h"
#include "FakeUrlOpener.h"
#include "Features/Access/AccessModel.h"
#include "Features/Auth/AuthModel.h"
#include "Features/Lineup/LineupAPIAdapter.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Lineup/LineupSocketAdapter.h"
#include "Features/Update/UpdateModel.h"
#include "ServerProcess.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Zadizo;
using Zadizo::Test::FakeSecretStore;
using Zadizo::Test::FakeUrlOpener;
using Zadizo::Test::ServerProcess;
using namespace std::chrono_literals;

namespace {

// An upper bound only: the waits end as soon as their condition holds, so just a failing run takes
// the full 15 seconds.
constexpr int waitMs = 15000;
const QString annEmail = QStringLiteral("ann@example.org");
const QString annPassword = QStringLiteral("correct horse");

// Lets a task without a result be awaited by the test.
Task<bool> finished(Task<> task)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame until the await is
    // over, even when the caller passed a temporary.
    co_await std::move(task);
    co_return true;
}

std::optional<LineupSnapshot::Presenter> presenterWith(const LineupModel& model, const QString& email)
{
    // The match is exact, case included. The result is a copy, so it stays as it was when the
    // model later changes its list.
    const auto& all = model.presenters.peek();
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.email == email; });
    return it == all.end() ? std::nullopt : std::optional(*it);
}

std::optional<EventWire> eventWithId(const LineupModel& model, const QString& id)
{
    const auto& all = model.events.peek();
    const auto it = std::find_if(all.begin(), all.end(), [&](const EventWire& e) { return e.id == id; });
    return it == all.end() ? std::nullopt : std::optional(*it);
}

} // namespace

// The app's own service client and session models against the real service program.
class TestClientAgainstService : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    // Empty until the approved sign-in row fills it.
    QString m_token;

    QString hostLine()
    {
        // Gives an empty string when no line names the host. A check that some text is absent
        // would pass on that, so callers pair it with one for text that must be there.
        QString list;
        m_server.command({"host", "list"}, {}, &list);
        return list.split('\n').filter(annEmail).value(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When either step fails here, Qt Test runs none of the test functions. The version
        // arguments are what the rows of updateReadsTheManifest are measured against.
        QVERIFY(m_server.addHost(annEmail, "Ann Host", annPassword));
        QVERIFY(m_server.start({"--device-interval", "1", "--app-version", "9.4.0", "--app-minimum-version",
                                "1.0.0", "--app-download-url", "https://downloads.example.org/zadizo"}));
    }

    void signInThroughTheApprovalPage_data()
    {
        QTest::addColumn<QString>("decision");
        QTest::newRow("denied") << "deny";
        QTest::newRow("approved") << "approve";
    }
    void signInThroughTheApprovalPage()
    {
        QFETCH(QString, decision);
        // A fresh store for each row, so a token kept by one row cannot show up in another. It is
        // shared with the token store so the test can look at the stored bytes directly.
        auto secrets = std::make_shared<FakeSecretStore>();
        TokenStore tokens("live.zadizo.menubar", "session-token", secrets);
        FakeUrlOpener opener;
        AuthModel auth(DeviceAuthService(APIClient(m_server.url()), AuthModel::clientID), tokens, opener);
        auth.signIn();
        // The user code exists only in this state, and std::get throws in any other, so the wait
        // must come first.
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<AuthModel::Authorizing>(auth.state.peek()), waitMs);
        const QString userCode = std::get<AuthModel::Authorizing>(auth.state.peek()).userCode;
        // The page the app opens is the service's own approval page for this code.
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened[0].adjusted(QUrl::RemovePath | QUrl::RemoveQuery), m_server.url());
        QVERIFY(opener.opened[0].toString().contains(userCode));

        // The status is 200 for a denial as well as an approval; only the model's state tells
        // which was decided.
        QCOMPARE(m_server.decide(userCode, annEmail, annPassword, decision).status, 200);
        if (decision == "deny") {
            QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<AuthModel::Failed>(auth.state.peek()), waitMs);
            QVERIFY(!tokens.load());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(auth.state.peek(),
                                  AuthModel::State(AuthModel::SignedIn{annEmail, "Ann Host"}), waitMs);
        // Read through the token store first; the entry in the secret store behind it may follow
        // later, so that one is waited for.
        m_token = tokens.load().value_or(QString());
        QVERIFY(!m_token.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(secrets->items.value({"live.zadizo.menubar", "session-token"}),
                                  m_token.toUtf8(), waitMs);
    }

    void hostCommandsShowInTheNextSnapshot()
    {
        // Fails at once when this function is run alone, since no sign-in has filled the token.
        QVERIFY(!m_token.isEmpty());
        QString draftId;
        QCOMPARE(m_server.command({"event", "add", annEmail, "Prepared talk night"}, {}, &draftId), 0);
        // The id is compared exactly later on, so the line break around the printed one has to go.
        draftId = draftId.trimmed();

        LineupModel model(std::make_shared<LineupSocketAdapter>(LineupSocketService{m_server.url()}),
                          std::make_shared<LineupAPIAdapter>(LineupAPIService(APIClient(m_server.url()))));
        // Both hooks are set before start so the first heartbeat carries their values: true,
        // onPower true and lidClosed false must come back as "stage on", "power on" and "lid
        // open".
        model.stageConnected = [] { return true; };
        model.macWord = [] { return std::optional(MacWord{.onPower = true, .lidClosed = false}); };
        model.start(m_token);
        QTRY_COMPARE_WITH_TIMEOUT(model.state.peek(), LineupModel::State::Live, waitMs);
        QVERIFY(model.idle());
        // The first snapshot starts the heartbeat, which the service records against the host.
        QTRY_VERIFY_WITH_TIMEOUT(hostLine().contains("stage on\tpower on\tlid open") &&
                                     !hostLine().contains("last seen never"),
                                 waitMs);
        // With no event running the model lists the host's events, the prepared one among them.
        QTRY_VERIFY_WITH_TIMEOUT(eventWithId(model, draftId), waitMs);
        QCOMPARE(eventWithId(model, draftId)->status, EventWire::Status::draft);

        model.launchEvent(draftId);
        QTRY_VERIFY_WITH_TIMEOUT(model.event.peek() && model.event.peek()->status == EventWire::Status::live,
                                 waitMs);
        QCOMPARE(model.event.peek()->id, draftId);
        QCOMPARE(model.event.peek()->name, QStringLiteral("Prepared talk night"));

        using Outcome = LineupModel::InviteOutcome;
        QCOMPARE(Test::awaitTask(model.addPresenter("cat@example.org"), 15s),
                 std::optional<Outcome>(LineupModel::Added{}));
        QTRY_VERIFY_WITH_TIMEOUT(presenterWith(model, "cat@example.org"), waitMs);
        // A copy from the time of the invitation. Its id stays good for bringUp, but its status
        // does not follow, so later checks look the presenter up again.
        const auto cat = *presenterWith(model, "cat@example.org");
        QCOMPARE(cat.status, LineupSnapshot::Presenter::Status::invited);
        QVERIFY(!cat.link.isEmpty());
        // Both addresses differ from the known ones only in case, one before the @ and one after
        // it, and must still be recognised.
        for (const auto& [address, refusal] : {std::pair{"CAT@example.org", InviteRefusal::alreadyInLineup},
                                               std::pair{"ann@EXAMPLE.org", InviteRefusal::ownAddress}}) {
            QCOMPARE(Test::awaitTask(model.addPresenter(address), 15s),
                     std::optional<Outcome>(LineupModel::Refused{refusal}));
        }

        model.bringUp(cat.id);
        QTRY_VERIFY_WITH_TIMEOUT(model.livePitch.peek() && model.livePitch.peek()->presenterId == cat.id,
                                 waitMs);
        // Compared without another wait, so the live pitch and the presenter's status have to
        // change in the model together.
        QCOMPARE(presenterWith(model, "cat@example.org")->status,
                 LineupSnapshot::Presenter::Status::presenting);

        model.endPitch();
        QTRY_VERIFY_WITH_TIMEOUT(!model.livePitch.peek(), waitMs);
        QCOMPARE(presenterWith(model, "cat@example.org")->status, LineupSnapshot::Presenter::Status::done);

        model.endEvent();
        QTRY_VERIFY_WITH_TIMEOUT(model.idle(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(eventWithId(model, draftId) &&
                                     eventWithId(model, draftId)->status == EventWire::Status::ended,
                                 waitMs);

        // A quick launch makes a new event with the name and joining as given.
        model.launchEvent("Friday demos", true);
        QTRY_VERIFY_WITH_TIMEOUT(model.event.peek() && model.event.peek()->name == "Friday demos", waitMs);
        // A new id and an empty lineup show that nothing of the ended event, such as its
        // presenter, is carried over.
        QVERIFY(model.event.peek()->id != draftId);
        QVERIFY(model.event.peek()->audienceJoining);
        QVERIFY(model.event.peek()->joinUrl.endsWith(model.event.peek()->joinCode));
        QVERIFY(model.presenters.peek().isEmpty());
        // A phone invitation is read from the reply itself.
        const auto invite = Test::awaitTask(model.mintRemoteInvite(), 15s);
        // Two layers: the outer one is empty when the await gave no result, the inner one when no
        // invitation was made.
        QVERIFY(invite && *invite);
        QVERIFY(!(*invite)->id.isEmpty() && !(*invite)->expiresAt.isEmpty());
        QVERIFY((*invite)->url.startsWith(m_server.url().toString()));
        model.endEvent();
        QTRY_VERIFY_WITH_TIMEOUT(model.idle(), waitMs);
        model.stop();
    }

    void accessFollowsTheAccount()
    {
        QVERIFY(!m_token.isEmpty());
        AccessModel access{APIClient(m_server.url())};
        // Off comes first, so denied has to turn true and then false again on the same model. A
        // second check that was skipped would leave it true and fail. The host also ends with
        // access on.
        for (const bool on : {false, true}) {
            QCOMPARE(m_server.command({"host", "access", annEmail, on ? "on" : "off"}), 0);
            QCOMPARE(Test::awaitTask(finished(access.checkIfDue(m_token)), 15s), std::optional(true));
            QCOMPARE(access.denied.peek(), !on);
        }
    }

    void updateReadsTheManifest_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("required");
        // With 9.4.0 offered and 1.0.0 as the minimum, 1.2.0 may update and 0.9.1 must. The two
        // are exclusive: a required update is not also listed as available.
        QTest::newRow("older") << "1.2.0" << true << false;
        QTest::newRow("below the minimum") << "0.9.1" << false << true;
        QTest::newRow("current") << "9.4.0" << false << false;
    }
    void updateReadsTheManifest()
    {
        QFETCH(QString, running);
        QFETCH(bool, available);
        QFETCH(bool, required);
        QNetworkAccessManager network;
        FakeUrlOpener opener;
        UpdateModel update(m_server.url(), &network, opener, running);
        QCOMPARE(Test::awaitTask(finished(update.checkIfDue()), 15s), std::optional(true));
        const UpdateModel::Release release{"9.4.0", QUrl("https://downloads.example.org/zadizo")};
        QCOMPARE(update.available.peek(), available ? std::optional(release) : std::nullopt);
        QCOMPARE(update.required.peek(), required ? std::optional(release) : std::nullopt);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestClientAgainstService)
#include "TestClientAgainstService.moc"
