/*
 * Runs AccessModel's check against a scripted local HTTP server and looks at what ends up in its
 * `denied` flag. A test scripts the replies first, then starts checkIfDue() with a token, wraps
 * the task in finish() and spins the event loop until the handle reports it finished. The
 * data-driven test covers how one reply changes the flag, and the other two cover checks that
 * overlap. Delayed replies hold a check in flight, so the order of enqueueing, waiting for a
 * request and starting the next check decides which reply each check gets.
 */
#include "Core/TrackingScope.h"
#include "Features/Access/AccessModel.h"
#include "ScriptedServer.h"

#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

namespace {

// Runs an already started check to its end.
TaskHandle finish(Task<> check)
{
    // The check moves into the closure, which is mutable because the co_await takes it as an
    // rvalue. The returned handle is what the tests poll.
    return spawn([check = std::move(check)]() mutable -> Task<> { co_await std::move(check); });
}

ScriptedReply access(bool allowed)
{
    return ScriptedReply::json(200, allowed ? R"({"access":true,"email":"a@example.test"})"
                                            : R"({"access":false})");
}

} // namespace

class TestAccessModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replies_data();
    void replies();
    void checksInFlightAreNotQueued();
    void answersCountOnlyForTheirAccount();
};

void TestAccessModel::replies_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("after");

    // `denied` is the inverse of the body's `access`: false turns the flag on, true turns it off.
    QTest::newRow("no access") << false << access(false) << true;
    QTest::newRow("access") << true << access(true) << false;
    QTest::newRow("same answer again") << true << access(false) << true;
    // From here on the replies give no usable answer, so `after` repeats `before`.
    QTest::newRow("access missing") << true << ScriptedReply::json(200, R"({"email":"a@example.test"})")
                                    << true;
    QTest::newRow("access not a boolean") << true << ScriptedReply::json(200, R"({"access":"yes"})") << true;
    QTest::newRow("null body") << true << ScriptedReply::json(200, "null") << true;
    QTest::newRow("not JSON") << true << ScriptedReply::json(200, "<html>") << true;
    // This body alone would turn the flag on, so `after` staying false shows that the status is
    // checked before the body counts. The 500 row does the same in the other direction.
    QTest::newRow("401 with a readable body")
        << false << ScriptedReply::json(401, R"({"access":false})") << false;
    QTest::newRow("500") << true << ScriptedReply::json(500, R"({"access":true})") << true;
    QTest::newRow("connection dropped") << true << ScriptedReply::drop() << true;
}

void TestAccessModel::replies()
{
    QFETCH(bool, before);
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, after);

    ScriptedServer server;
    server.setDefault(reply);
    AccessModel model{APIClient(server.url())};
    // Set before the scope reads the field, so this write is not counted as a notice.
    model.denied = before;
    int notices = 0;
    TrackingScope scope([&] { ++notices; });
    scope.read([&] { (void)model.denied(); });

    const auto check = finish(model.checkIfDue(QStringLiteral("token-a")));
    QTRY_VERIFY(check.isFinished());

    QCOMPARE(model.denied.peek(), after);
    // An answer that repeats the current value must not wake observers: true to true gives 0
    // notices, false to true gives 1.
    QCOMPARE(notices, before == after ? 0 : 1);
    const auto& request = server.requests().first();
    QCOMPARE(request.method + ' ' + request.target, QByteArray("GET /v3/me"));
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer token-a"));
}

void TestAccessModel::checksInFlightAreNotQueued()
{
    ScriptedServer server;
    // The delay keeps the first check in flight while the second is started with the same token.
    server.setDefault(access(false).after(100ms));
    AccessModel model{APIClient(server.url())};

    const auto first = finish(model.checkIfDue(QStringLiteral("token-a")));
    const auto second = finish(model.checkIfDue(QStringLiteral("token-a")));
    QTRY_VERIFY(first.isFinished() && second.isFinished());
    // The second call finishes too, but without a request of its own.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(model.denied.peek(), true);

    // Once the answer is in, the next call asks again.
    const auto third = finish(model.checkIfDue(QStringLiteral("token-a")));
    QTRY_VERIFY(third.isFinished());
    QCOMPARE(server.requests().size(), 2);
}

void TestAccessModel::answersCountOnlyForTheirAccount()
{
    ScriptedServer server;
    AccessModel model{APIClient(server.url())};
    server.enqueue("GET", "/v3/me", access(false));
    const auto first = finish(model.checkIfDue(QStringLiteral("token-a")));
    QTRY_VERIFY(first.isFinished());
    QCOMPARE(model.denied.peek(), true);

    // Signing out ends the denial; the old account's late answer is then worth nothing.
    server.enqueue("GET", "/v3/me", access(false).after(200ms));
    const auto stale = finish(model.checkIfDue(QStringLiteral("token-a-again")));
    // Resetting before the request has arrived would test a check that was never sent, not a late
    // answer.
    QVERIFY(server.waitForRequests(2));
    model.reset();
    QCOMPARE(model.denied.peek(), false);

    // The next account is asked at once, not dropped behind the old check.
    server.enqueue("GET", "/v3/me", access(true));
    const auto next = finish(model.checkIfDue(QStringLiteral("token-b")));
    QVERIFY(server.waitForRequests(3));
    QCOMPARE(server.requests().last().header("Authorization"), std::optional<QByteArray>("Bearer token-b"));
    QTRY_VERIFY(stale.isFinished() && next.isFinished());
    // Longer than the 200ms delay, so the old account's refusal has had time to arrive and would
    // show up as true.
    QTest::qWait(300);
    QCOMPARE(model.denied.peek(), false);

    // Another account's check replaces one in flight without a sign-out between them.
    server.enqueue("GET", "/v3/me", access(true).after(200ms));
    // Replies go out in order: token-b gets the slow "allowed", token-c the immediate "refused".
    // If token-b's late answer still counted, the flag would end up false.
    server.enqueue("GET", "/v3/me", access(false));
    const auto replaced = finish(model.checkIfDue(QStringLiteral("token-b")));
    QVERIFY(server.waitForRequests(4));
    const auto current = finish(model.checkIfDue(QStringLiteral("token-c")));
    QTRY_VERIFY(replaced.isFinished() && current.isFinished());
    QTest::qWait(300);
    // One request for each of the five checks: first, stale, next, replaced and current.
    QCOMPARE(server.requests().size(), 5);
    QCOMPARE(model.denied.peek(), true);
}

QTEST_GUILESS_MAIN(TestAccessModel)
#include "TestAccessModel.moc"
