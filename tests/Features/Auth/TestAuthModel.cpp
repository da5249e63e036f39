/*
 * Drives AuthModel through device sign-in, restore, cancel and sign-out, with a scripted HTTP
 * server, a virtual clock, a fake keychain and a fake URL opener. Fixture wires these together. A
 * test scripts replies by route, calls the model, then lets real network time and virtual timer
 * time pass until the outcome is in. It then compares the logged states, the keychain content, the
 * poll times and the requests sent. The token store works asynchronously, so tests settle it
 * before they read the keychain.
 */
#include "Core/MainQueue.h"
#include "Core/TrackingScope.h"
#include "FakeSecretStore.h"
#include "FakeUrlOpener.h"
#include "Features/Auth/AuthModel.h"
#include "ScriptedServer.h"
#include "TestClock.h"

#include <QDeadlineTimer>
#include <QTest>

#include <memory>
#include <vector>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

using State = AuthModel::State;

namespace {

// Flattens a state to one line so that whole histories compare as string lists. std::visit needs
// an overload for each alternative, so a new state without one does not compile.
QString describe(const State& state)
{
    struct Text
    {
        QString operator()(const AuthModel::Authorizing& s) const { return "authorizing " + s.userCode; }
        QString operator()(const AuthModel::SignedIn& s) const
        {
            return "signed in " + s.email + " " + s.name;
        }
        QString operator()(const AuthModel::Failed& s) const { return "failed " + s.text; }
        QString operator()(AuthModel::SignedOut) const { return "signed out"; }
    };
    return std::visit(Text{}, state);
}

const QByteArray codePath = "/api/auth/device/code";
const QByteArray pollPath = "/api/auth/device/token";
const QByteArray mePath = "/v3/me";
const QString service = QStringLiteral("zadizo");
const QString account = QStringLiteral("session");

// `page` is pasted into the JSON unescaped, so it must not hold quotes or backslashes. The
// interval of 1 puts the first poll at 1s of virtual time.
QByteArray codeBody(const QByteArray& page = "http://127.0.0.1:1/verify?code=WXYZ-1234", int expiresIn = 600)
{
    return R"({"device_code":"dev-1","user_code":"WXYZ-1234","verification_uri_complete":")" + page +
           R"(","interval":1,"expires_in":)" + QByteArray::number(expiresIn) + "}";
}

ScriptedReply code(const QByteArray& page = "http://127.0.0.1:1/verify?code=WXYZ-1234", int expiresIn = 600)
{
    return ScriptedReply::json(200, codeBody(page, expiresIn));
}
// The device flow reports "not yet" and "refused" alike as a 400, and the model has to tell them
// apart by the error name in the body.
ScriptedReply pollError(const QByteArray& error)
{
    return ScriptedReply::json(400, R"({"error":")" + error + R"("})");
}
ScriptedReply granted()
{
    return ScriptedReply::json(200, R"({"access_token":"granted","token_type":"bearer"})");
}
ScriptedReply me()
{
    return ScriptedReply::json(200, R"({"user":{"email":"host@example.test","name":"Ada Host"}})");
}

struct Route
{
    QByteArray path;
    ScriptedReply reply;
};

// Every distinct state the model shows, one entry per turn of the event loop that changed it.
class StateLog
{
public:
    // Arming reads the field without logging it, so the state at construction is not an entry.
    explicit StateLog(const Tracked<State>& field) : m_field(field) { arm(); }
    QStringList states;
    int notices = 0;

private:
    // The callback counts the notice and leaves the rest to the main queue. Reading the state
    // there gives the value after the change, and replacing m_scope there avoids destroying a
    // scope from inside its own callback. Each entry arms a new scope for the next change.
    void arm()
    {
        m_scope = std::make_unique<TrackingScope>([this] {
            ++notices;
            MainQueue::post([this] {
                states << describe(m_field.peek());
                arm();
            });
        });
        m_scope->read([this] { (void)m_field(); });
    }
    // Held by reference, so the log must go before the model that owns the field.
    const Tracked<State>& m_field;
    std::unique_ptr<TrackingScope> m_scope;
};

struct Fixture
{
    // `stored` is the token a previous run left behind; without it the keychain starts empty.
    explicit Fixture(std::optional<QByteArray> stored = std::nullopt,
                     std::chrono::milliseconds idleTimeout = APIClient::defaultIdleTimeout)
    {
        // Filled before the TokenStore exists, so that its first read finds the token.
        if (stored)
            secrets->items.insert({service, account}, *stored);
        tokens = std::make_unique<TokenStore>(service, account, secrets);
        model = std::make_unique<AuthModel>(
            DeviceAuthService(APIClient(server.url(), clock, idleTimeout), AuthModel::clientID), *tokens,
            opener);
        // Made before any test calls the model, so the first change is logged too.
        log = std::make_unique<StateLog>(model->state);
        // Notes the virtual time at which each poll arrives, counted from the clock's start, so
        // that polling intervals can be compared exactly.
        QObject::connect(&server, &ScriptedServer::requestReceived, [this] {
            if (server.requests().last().path() == pollPath)
                pollTimes.push_back(clock.elapsed());
        });
    }
    // The method follows from the path: the user is fetched with GET, the two device endpoints
    // take POST. Replies for the same route are used in the order listed.
    void script(const QList<Route>& routes)
    {
        for (const auto& route : routes)
            server.enqueue(route.path == mePath ? "GET" : "POST", route.path, route.reply);
    }
    // Runs real network and virtual time until the state settles on something other than authorizing.
    void runUntilSettled()
    {
        // A limit in real time. Running out only ends the loop, and the comparisons in the calling
        // test then report the failure.
        QDeadlineTimer deadline(10s);
        while (!deadline.hasExpired()) {
            const auto& now = model->state.peek();
            // Signed out counts as unsettled because a sign-in stays in that state until the code
            // reply arrives. A flow expected to end signed out must not be run through here.
            if (!std::holds_alternative<AuthModel::Authorizing>(now) &&
                !std::holds_alternative<AuthModel::SignedOut>(now))
                break;
            // With a timer pending, time jumps straight to it, so waits of seconds cost nothing.
            // Without one the flow is waiting on the network, which needs real time.
            if (clock.pendingTimers() > 0)
                clock.advanceToNext();
            else
                QTest::qWait(2);
        }
        settleStore();
    }
    // Waits for pending store work, then gives the event loop another turn so that queued work
    // such as StateLog entries can run. A timeout here returns from this helper only, not from the
    // test.
    void settleStore()
    {
        bool settled = false;
        tokens->whenSettled([&] { settled = true; });
        QTRY_VERIFY(settled);
        QTest::qWait(1);
    }
    // What a fresh start of the program would read from the keychain.
    std::optional<QByteArray> keychain() const
    {
        // Tells a missing item from one that holds an empty value.
        if (!secrets->items.contains({service, account}))
            return std::nullopt;
        return secrets->items.value({service, account});
    }
    qsizetype requestsTo(const QByteArray& path) const
    {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&](const auto& r) { return r.path() == path; });
    }

    // Members are destroyed in reverse order, so the log goes before the model it observes, and
    // the model before the store and opener it was given.
    ScriptedServer server;
    TestClock clock;
    // Shared, so that a test can look inside and open a second TokenStore on the same content.
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    FakeUrlOpener opener;
    std::unique_ptr<TokenStore> tokens;
    std::unique_ptr<AuthModel> model;
    std::unique_ptr<StateLog> log;
    std::vector<Clock::Duration> pollTimes;
};

} // namespace

class TestAuthModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signIn_data();
    void signIn();
    void abandonedWhileHeld_data();
    void abandonedWhileHeld();
    void restore_data();
    void restore();
    void restoreOvertakenBySignIn();
    void signInWhileSignedIn_data();
    void signInWhileSignedIn();
    void idleTimeoutReadsAsATimeout();
    void secondSignInReplacesTheFirst();
    void signOutTwiceIsSilent();
    void goneBeforeItsFlowStarts();
};

void TestAuthModel::signIn_data()
{
    QTest::addColumn<QList<Route>>("routes");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<std::optional<QByteArray>>("stored");
    QTest::addColumn<std::vector<Clock::Duration>>("polls");
    QTest::addColumn<qsizetype>("opened");

    const QString waiting = "authorizing WXYZ-1234";
    const QString signedIn = "signed in host@example.test Ada Host";
    const std::optional<QByteArray> none;
    const std::optional<QByteArray> grant = QByteArray("granted");

    // With an interval of 1s the polls fall at 1s and 2s.
    QTest::newRow("approved after a pending poll")
        << QList<Route>{{codePath, code()},
                        {pollPath, pollError("authorization_pending")},
                        {pollPath, granted()},
                        {mePath, me()}}
        << QStringList{waiting, signedIn} << grant << std::vector<Clock::Duration>{1s, 2s} << qsizetype(1);
    // The interval grows from 1s to 6s, so the second poll comes at 1s + 6s = 7s.
    QTest::newRow("slow_down waits five seconds longer")
        << QList<Route>{{codePath, code()},
                        {pollPath, pollError("slow_down")},
                        {pollPath, granted()},
                        {mePath, me()}}
        << QStringList{waiting, signedIn} << grant << std::vector<Clock::Duration>{1s, 7s} << qsizetype(1);
    QTest::newRow("access_denied") << QList<Route>{{codePath, code()}, {pollPath, pollError("access_denied")}}
                                   << QStringList{waiting, "failed " + QString("access_denied")} << none
                                   << std::vector<Clock::Duration>{1s} << qsizetype(1);
    // The code lives for 2s. Both polls, at 1s and 2s, are still pending, and the flow then fails
    // by itself without a third request.
    QTest::newRow("the code expires") << QList<Route>{{codePath, code("http://127.0.0.1:1/verify", 2)},
                                                      {pollPath, pollError("authorization_pending")},
                                                      {pollPath, pollError("authorization_pending")}}
                                      << QStringList{waiting, "failed " + QString("expired_token")} << none
                                      << std::vector<Clock::Duration>{1s, 2s} << qsizetype(1);
    // The grant is stored before the user is fetched, so a failure there leaves it in the
    // keychain. restore() treats a 401 differently and deletes the token.
    QTest::newRow("401 on the user keeps the new token")
        << QList<Route>{{codePath, code()}, {pollPath, granted()}, {mePath, ScriptedReply::json(401)}}
        << QStringList{waiting, "failed " + QString("status(401)")} << grant
        << std::vector<Clock::Duration>{1s} << qsizetype(1);
    QTest::newRow("code request 503") << QList<Route>{{codePath, ScriptedReply::json(503)}}
                                      << QStringList{"failed " + QString("status(503)")} << none
                                      << std::vector<Clock::Duration>{} << qsizetype(0);
    QTest::newRow("connection dropped")
        // The network layer tries a dropped request once more by itself.
        << QList<Route>{{codePath, ScriptedReply::drop()}, {codePath, ScriptedReply::drop()}}
        << QStringList{"failed " + QString("Connection closed")} << none << std::vector<Clock::Duration>{}
        << qsizetype(0);
    // The refusal comes before anything is shown: no authorizing state, no page opened and no
    // poll.
    QTest::newRow("a sign-in page that is no web address is refused")
        << QList<Route>{{codePath, code("file:///etc/passwd")}}
        << QStringList{"failed " + QString(AuthModel::refusedPageText)} << none
        << std::vector<Clock::Duration>{} << qsizetype(0);
}

void TestAuthModel::signIn()
{
    QFETCH(QList<Route>, routes);
    QFETCH(QStringList, states);
    QFETCH(std::optional<QByteArray>, stored);
    QFETCH(std::vector<Clock::Duration>, polls);
    QFETCH(qsizetype, opened);

    Fixture f;
    // Lets the store's first read finish, so that it does not mix with what the sign-in writes.
    f.settleStore();
    f.script(routes);
    f.model->signIn();
    f.runUntilSettled();

    QCOMPARE(f.log->states, states);
    QCOMPARE(f.keychain(), stored);
    QCOMPARE(f.pollTimes, polls);
    QCOMPARE(f.opener.opened.size(), opened);
    // first() needs a non-empty list, and rows that open nothing have none.
    if (opened)
        QCOMPARE(f.opener.opened.first().host(), QStringLiteral("127.0.0.1"));
    // The first request is the one for the code in each row, and the client id is its whole body.
    QCOMPARE(f.server.requests().first().body, QByteArray(R"({"client_id":"zadizo-menubar"})"));
}

void TestAuthModel::signInWhileSignedIn_data()
{
    QTest::addColumn<ScriptedReply>("answer");
    QTest::addColumn<QByteArray>("kept");
    // Both rows first get a pending poll; `answer` is the reply to the second one.
    QTest::newRow("granted") << granted() << QByteArray("granted");
    QTest::newRow("denied") << pollError("access_denied") << QByteArray("old");
}

// The token in use stays until a new one is granted: a sign-in that fails on the way leaves the host as
// signed in as before, by the keychain.
void TestAuthModel::signInWhileSignedIn()
{
    QFETCH(ScriptedReply, answer);
    QFETCH(QByteArray, kept);
    Fixture f(QByteArray("old"));
    f.settleStore();
    // The first user reply serves restore(), the last one the new sign-in. In the denied row the
    // last one stays unused.
    f.script({{mePath, me()},
              {codePath, code()},
              {pollPath, pollError("authorization_pending")},
              {pollPath, answer},
              {mePath, me()}});
    f.model->restore();
    QTRY_VERIFY(std::holds_alternative<AuthModel::SignedIn>(f.model->state.peek()));

    f.model->signIn();
    QTRY_VERIFY(std::holds_alternative<AuthModel::Authorizing>(f.model->state.peek()));
    // Fires the first poll by hand, so that the test can look at the store halfway through the
    // flow.
    f.clock.advanceToNext();
    QTRY_COMPARE(f.requestsTo(pollPath), 1);
    f.settleStore();
    // Checked in the keychain and in the loaded store, because either could have dropped the old
    // token when the sign-in began.
    QCOMPARE(f.keychain(), std::optional<QByteArray>("old"));
    QCOMPARE(f.tokens->load(), std::optional<QString>("old"));

    f.runUntilSettled();
    QCOMPARE(f.requestsTo(pollPath), 2);
    QCOMPARE(f.keychain(), std::optional<QByteArray>(kept));
}

void TestAuthModel::idleTimeoutReadsAsATimeout()
{
    Fixture f(std::nullopt, 100ms);
    f.settleStore();
    // The server accepts the request but gives no answer, so the flow can only end by the 100ms
    // idle timeout. Its message has to be the timeout text, not that of a closed connection.
    f.script({{codePath, ScriptedReply::stall()}});
    f.model->signIn();
    f.runUntilSettled();
    QCOMPARE(f.log->states, QStringList{"failed " + QString(APIClient::timedOutText)});
}

void TestAuthModel::abandonedWhileHeld_data()
{
    QTest::addColumn<QList<Route>>("routes");
    QTest::addColumn<QByteArray>("heldAt");
    QTest::addColumn<bool>("signOut");
    QTest::addColumn<std::optional<QByteArray>>("stored");

    // 300ms is enough for the test to abandon the flow while this reply is still on its way.
    const auto held = [](ScriptedReply reply) { return reply.after(300ms); };
    const QList<Route> codeHeld{{codePath, held(code())}};
    // The user reply is scripted although it should not be fetched. A flow that wrongly goes on
    // would then make the user path its last request, which the test would notice.
    const QList<Route> grantHeld{{codePath, code()}, {pollPath, held(granted())}, {mePath, me()}};
    const QList<Route> refusalHeld{{codePath, code()}, {pollPath, held(pollError("access_denied"))}};
    const QList<Route> userHeld{{codePath, code()}, {pollPath, granted()}, {mePath, held(me())}};
    const std::optional<QByteArray> old = QByteArray("old");

    QTest::newRow("cancel, code held") << codeHeld << codePath << false << old;
    QTest::newRow("cancel, grant held") << grantHeld << pollPath << false << old;
    QTest::newRow("cancel, refusal held") << refusalHeld << pollPath << false << old;
    // The grant was already stored; cancel leaves the keychain alone.
    QTest::newRow("cancel, user held") << userHeld << mePath << false << std::optional<QByteArray>("granted");
    // Signing out empties the keychain in each of these rows, whether it held the old token or the
    // new grant.
    QTest::newRow("sign-out, code held") << codeHeld << codePath << true << std::optional<QByteArray>();
    QTest::newRow("sign-out, grant held") << grantHeld << pollPath << true << std::optional<QByteArray>();
    QTest::newRow("sign-out, user held") << userHeld << mePath << true << std::optional<QByteArray>();
}

void TestAuthModel::abandonedWhileHeld()
{
    QFETCH(QList<Route>, routes);
    QFETCH(QByteArray, heldAt);
    QFETCH(bool, signOut);
    QFETCH(std::optional<QByteArray>, stored);

    Fixture f(QByteArray("old"));
    f.settleStore();
    f.script(routes);
    f.model->signIn();
    QDeadlineTimer deadline(5s);
    // Stops as soon as the held request has arrived. Until then timers are fired to reach the
    // poll, and real time passes for the network.
    while (f.requestsTo(heldAt) == 0 && !deadline.hasExpired()) {
        if (f.clock.pendingTimers() > 0)
            f.clock.advanceToNext();
        else
            QTest::qWait(2);
    }
    QCOMPARE(f.requestsTo(heldAt), 1);

    if (signOut)
        f.model->signOut();
    else
        f.model->cancel();
    // Checked without running the event loop: both calls must change the state before they return.
    QCOMPARE(f.model->state.peek(), State(AuthModel::SignedOut{}));
    // Let the held reply arrive and any later poll fall due.
    QTest::qWait(500);
    // Would fire a poll timer that was left behind; the request check below would then see it.
    f.clock.advance(30s);
    f.settleStore();

    QCOMPARE(f.model->state.peek(), State(AuthModel::SignedOut{}));
    // With the code held the state never left signed out, so there may be no entry. Otherwise the
    // last one must be the sign-out, not a late failure or sign-in.
    QVERIFY(f.log->states.isEmpty() || f.log->states.last() == "signed out");
    QCOMPARE(f.keychain(), stored);
    // Nothing was sent after the held request.
    QCOMPARE(f.server.requests().last().path(), heldAt);
    // The next launch sees what the keychain holds.
    TokenStore relaunched(service, account, f.secrets);
    // The new store reads the keychain asynchronously, so load() has to wait for it.
    QTRY_VERIFY(relaunched.isLoaded());
    QCOMPARE(relaunched.load().has_value(), stored.has_value());
}

void TestAuthModel::restore_data()
{
    QTest::addColumn<std::optional<QByteArray>>("token");
    QTest::addColumn<std::optional<ScriptedReply>>("reply");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<std::optional<QByteArray>>("stored");

    const std::optional<QByteArray> old = QByteArray("old");
    QTest::newRow("user fetched") << old << std::optional(me())
                                  << QStringList{"signed in host@example.test Ada Host"} << old;
    // Already signed out: no notice, and the token is gone.
    QTest::newRow("401 deletes the token")
        << old << std::optional(ScriptedReply::json(401)) << QStringList{} << std::optional<QByteArray>();
    // Only a 401 says that the token is no longer valid. A server error or a lost connection says
    // nothing about it, so the token stays for the next start.
    QTest::newRow("500 keeps the token")
        << old << std::optional(ScriptedReply::json(500)) << QStringList{} << old;
    QTest::newRow("dropped keeps the token")
        << old << std::optional(ScriptedReply::drop()) << QStringList{} << old;
    QTest::newRow("no token sends nothing") << std::optional<QByteArray>() << std::optional<ScriptedReply>()
                                            << QStringList{} << std::optional<QByteArray>();
}

void TestAuthModel::restore()
{
    QFETCH(std::optional<QByteArray>, token);
    QFETCH(std::optional<ScriptedReply>, reply);
    QFETCH(QStringList, states);
    QFETCH(std::optional<QByteArray>, stored);

    // The store is deliberately not settled here, so restore() has to cope with a token that is
    // still being read.
    Fixture f(token);
    if (reply) {
        f.server.enqueue("GET", mePath, *reply);
        // A dropped connection is tried once more by the network layer, never by the model.
        if (reply->kind == ScriptedReply::Kind::Drop)
            f.server.enqueue("GET", mePath, *reply);
    }
    // Called at launch, before the keychain has answered its first read.
    f.model->restore();
    if (reply)
        QVERIFY(f.server.waitForRequests(1));
    // The request has arrived but its reply may not have been handled yet. In the row without a
    // token this is the time in which a wrong request would show.
    QTest::qWait(50);
    f.settleStore();

    const auto sent = f.server.requests().size();
    QCOMPARE(sent > 0, reply.has_value());
    if (reply)
        QCOMPARE(f.server.requests().first().header("Authorization"),
                 std::optional<QByteArray>("Bearer old"));
    QCOMPARE(f.log->states, states);
    // Counts notices as well as entries, so that a row expecting no states also proves that
    // observers were not woken.
    QCOMPARE(f.log->notices, int(states.size()));
    QCOMPARE(f.keychain(), stored);
    // Nothing retries.
    f.clock.advance(10min);
    QTest::qWait(50);
    // Compared with the earlier count, not with 1, because a dropped connection may have been
    // tried twice by then.
    QCOMPARE(f.server.requests().size(), sent);
}

void TestAuthModel::restoreOvertakenBySignIn()
{
    // The stale token's 401 comes in after a new sign-in began: the new grant must survive it.
    Fixture f(QByteArray("old"));
    f.settleStore();
    // Queued ahead of the user reply in the script below, so restore() gets the late 401 and the
    // sign-in gets the user.
    f.server.enqueue("GET", mePath, ScriptedReply::json(401).after(200ms));
    f.script({{codePath, code()}, {pollPath, granted()}, {mePath, me()}});
    f.model->restore();
    // The restore request must be in before the sign-in starts, or the two could swap replies.
    QVERIFY(f.server.waitForRequests(1));
    f.model->signIn();
    f.runUntilSettled();
    // Outlasts the 200ms delay, so the late 401 would have deleted the new grant by now if it
    // still counted.
    QTest::qWait(300);
    f.settleStore();

    QCOMPARE(f.model->state.peek(), State(AuthModel::SignedIn{"host@example.test", "Ada Host"}));
    QCOMPARE(f.keychain(), std::optional<QByteArray>("granted"));
}

void TestAuthModel::secondSignInReplacesTheFirst()
{
    Fixture f;
    f.settleStore();
    f.script({{codePath, code().after(300ms)}, {codePath, code()}, {pollPath, granted()}, {mePath, me()}});
    f.model->signIn();
    // Makes sure that the first flow takes the delayed code reply and the second one the immediate
    // reply.
    QVERIFY(f.server.waitForRequests(1));
    f.model->signIn();
    f.runUntilSettled();
    // The delayed code arrives after 300ms. A first flow still alive would then log a state or
    // open a second page.
    QTest::qWait(400);

    // The first flow's end shows nothing: no failure, no second code.
    QCOMPARE(f.log->states, (QStringList{"authorizing WXYZ-1234", "signed in host@example.test Ada Host"}));
    QCOMPARE(f.requestsTo(codePath), 2);
    QCOMPARE(f.opener.opened.size(), 1);
}

void TestAuthModel::signOutTwiceIsSilent()
{
    Fixture f(QByteArray("old"));
    f.server.enqueue("GET", mePath, me());
    f.model->restore();
    QTRY_VERIFY(std::holds_alternative<AuthModel::SignedIn>(f.model->state.peek()));
    f.model->signOut();
    f.settleStore();
    QCOMPARE(f.keychain(), std::optional<QByteArray>());
    // Taken after the first sign-out has settled, so what follows can only come from the second
    // one.
    const int notices = f.log->notices;
    f.model->signOut();
    f.settleStore();
    QCOMPARE(f.log->notices, notices);
    QCOMPARE(f.model->state.peek(), State(AuthModel::SignedOut{}));
}

void TestAuthModel::goneBeforeItsFlowStarts()
{
    Fixture f;
    f.settleStore();
    f.model->signIn();
    // The log observes a field of the model, so it is released first.
    f.log.reset();
    f.model.reset();
    // Gives the event loop time to run a flow that outlived its model. The sign-in had no turn of
    // the loop before the model went, so no request may appear.
    QTest::qWait(100);
    QCOMPARE(f.server.requests().size(), 0);
}

QTEST_GUILESS_MAIN(TestAuthModel)
#include "TestAuthModel.moc"
