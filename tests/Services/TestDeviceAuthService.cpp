/*
 * Takes DeviceAuthService through a device sign-in against a scripted server: ask for a code, poll
 * until a token or a refusal comes, then fetch the user. Polling waits on a TestClock, so minutes
 * of waiting pass at once and the length of each wait can be checked exactly. A poll runs as a
 * spawned coroutine that leaves its result in a shared slot, while the test moves the clock and
 * lets the event loop run in between. The tests compare the waits, the number of requests and the
 * outcome written as text.
 */
#include "AwaitTask.h"
#include "ScriptedServer.h"
#include "ServiceChecks.h"
#include "Services/DeviceAuthService.h"
#include "TestClock.h"

#include <QTest>

#include <limits>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;
using Code = DeviceAuthService::Code;

namespace {

// The rows of codeReplies_data edit this text by search and replace. "5,", "900" and the address
// with the query each occur once in it; a change that repeats one of them would alter more than
// the row intends.
const QByteArray codeReply = R"({"device_code":"dev-1","user_code":"WXYZ-1234",
    "verification_uri":"https://id.example.test/device",
    "verification_uri_complete":"https://id.example.test/device?code=WXYZ-1234","interval":5,"expires_in":900})";

// What codeReply must decode to when called with 5 and 900. The address is the complete one that
// includes the user code, not the shorter verification_uri.
Code code(qint64 interval, qint64 expiresIn)
{
    return {"dev-1", "WXYZ-1234", QUrl("https://id.example.test/device?code=WXYZ-1234"), interval, expiresIn};
}

// Turns a result into text so that data rows can state it. An empty token gives "token:", which
// remains distinct from every failure.
QString outcome(const ServiceResult<QString>& result)
{
    if (result)
        return "token:" + result.value();
    if (const auto* declined = std::get_if<DeviceAuthError>(&result.error()))
        return "declined:" + declined->declined;
    if (std::holds_alternative<Cancelled>(result.error()))
        return "cancelled";
    return "other failure";
}

// Runs a poll on the test clock, answering each wait at once; returns the waits in seconds and the outcome.
struct PollRun
{
    QList<qint64> waits;
    QString outcome;
};

PollRun runPoll(TestClock& clock, const DeviceAuthService& service, Code code)
{
    // The slot is shared with the coroutine, so it stays valid even if runPoll gives up and
    // returns while the poll is still suspended. The service is captured by reference and has to
    // outlive the poll.
    auto result = std::make_shared<std::optional<ServiceResult<QString>>>();
    spawn([&service, code, result]() -> Task<> { result->emplace(co_await service.pollForToken(code)); });
    PollRun run;
    // Twenty steps are well above the six waits of the longest row, and they stop a poll that
    // would otherwise go on for ever.
    for (int step = 0; step < 20; ++step) {
        // The limit is in real time: the poll gets 5 s per step either to finish or to start its
        // next wait. If neither happens the loop ends and the outcome is "unfinished".
        QDeadlineTimer deadline(5000);
        while (!*result && clock.pendingTimers() == 0 && !deadline.hasExpired())
            QTest::qWait(1);
        if (*result || clock.pendingTimers() == 0)
            break;
        // A timer is known to be pending here, so advanceToNext() has something to return. The
        // time it moved the clock by is the wait the poll asked for, cut to whole seconds.
        run.waits.append(std::chrono::duration_cast<std::chrono::seconds>(*clock.advanceToNext()).count());
    }
    run.outcome = *result ? outcome(**result) : "unfinished";
    return run;
}

} // namespace

class TestDeviceAuthService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsExactRequests();
    void codeReplies_data();
    void codeReplies();
    void fetchMeReplies();
    void pollSequence_data();
    void pollSequence();
    void hugeServiceValuesNeverShortenTheWait();
    void cancelledPollReturnsNoToken();
};

void TestDeviceAuthService::sendsExactRequests()
{
    ScriptedServer server;
    server.enqueue("POST", "/api/auth/device/code", ScriptedReply::json(200, codeReply));
    server.enqueue("POST", "/api/auth/device/token", ScriptedReply::json(200, R"({"access_token":"tok"})"));
    server.enqueue("GET", "/v3/me", ScriptedReply::json(200, R"({"user":{"email":"a@b","name":"Ada"}})"));
    TestClock clock;
    const DeviceAuthService service(APIClient(server.url(), clock), "zadizo-menubar");

    const auto issued = awaitTask(service.requestCode());
    QVERIFY(issued && issued->ok());
    QCOMPARE(issued->value(), code(5, 900));
    // The code that was just issued is polled with, so device_code in the second request must be
    // the one from the first reply.
    QCOMPARE(runPoll(clock, service, issued->value()).outcome, QString("token:tok"));
    const auto me = awaitTask(service.fetchMe("tok"));
    QVERIFY(me && me->ok());
    QCOMPARE(me->value(), (DeviceAuthService::Me{"a@b", "Ada"}));

    QCOMPARE(server.requests().size(), 3);
    const auto& codeRequest = server.requests()[0];
    QCOMPARE(codeRequest.method + ' ' + codeRequest.target, QByteArray("POST /api/auth/device/code"));
    QCOMPARE(codeRequest.headerCount("Authorization"), 0);
    QCOMPARE(codeRequest.header("Content-Type"), std::optional<QByteArray>("application/json"));
    // Bodies are compared as parsed objects, which leaves the order of the keys and the spacing
    // free.
    QCOMPARE(jsonObject(codeRequest.body), jsonObject(R"({"client_id":"zadizo-menubar"})"));

    const auto& poll = server.requests()[1];
    QCOMPARE(poll.method + ' ' + poll.target, QByteArray("POST /api/auth/device/token"));
    QCOMPARE(poll.headerCount("Authorization"), 0);
    QCOMPARE(jsonObject(poll.body),
             jsonObject(R"({"grant_type":"urn:ietf:params:oauth:grant-type:device_code",
        "device_code":"dev-1","client_id":"zadizo-menubar"})"));

    const auto& meRequest = server.requests()[2];
    QCOMPARE(meRequest.method + ' ' + meRequest.target, QByteArray("GET /v3/me"));
    // Of the three requests, this is the one that carries the token; the two before it are made
    // without an Authorization header.
    QCOMPARE(meRequest.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QCOMPARE(meRequest.headerCount("Content-Type"), 0);
    QVERIFY(meRequest.body.isEmpty());
}

void TestDeviceAuthService::codeReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("snake case") << 200 << codeReply << "code";
    QTest::newRow("camel case") << 200
                                << QByteArray(R"({"deviceCode":"dev-1","userCode":"WXYZ-1234","interval":5,
        "verificationUriComplete":"https://id.example.test/device?code=WXYZ-1234","expiresIn":900})")
                                << "code";
    // The body is valid, yet the result must be the status error: the status is judged before the
    // body.
    QTest::newRow("201 with a valid code") << 201 << codeReply << "status 201";
    QTest::newRow("only verification_uri")
        << 200 << QByteArray(codeReply).replace("\"verification_uri_complete\"", "\"other\"") << "decoding";
    // Numbers must be JSON numbers and whole. Neither the text "5" nor 5.5 may be converted
    // quietly into an interval.
    QTest::newRow("interval as text") << 200 << QByteArray(codeReply).replace("5,", "\"5\",") << "decoding";
    QTest::newRow("fractional interval") << 200 << QByteArray(codeReply).replace("5,", "5.5,") << "decoding";
    // 1e300 is a valid JSON number but far beyond the roughly 9.2e18 that a qint64 can hold, so it
    // must be refused before conversion.
    QTest::newRow("expiry out of range")
        << 200 << QByteArray(codeReply).replace("900", "1e300") << "decoding";
    QTest::newRow("verification not a URL")
        << 200 << QByteArray(codeReply).replace("https://id.example.test/device?code=WXYZ-1234", "::")
        << "decoding";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "decoding";
}

void TestDeviceAuthService::codeReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    ScriptedServer server;
    server.enqueue("POST", "/api/auth/device/code", ScriptedReply::json(status, body));
    const auto result = awaitTask(DeviceAuthService(APIClient(server.url()), "c").requestCode());
    QVERIFY(result);
    // Remains "other" for a failure of a kind the table doesn't know, so such a result fails the
    // comparison instead of passing for one of the expected outcomes.
    QString seen = "other";
    if (result->ok())
        seen = result->value() == code(5, 900) ? "code" : "wrong code";
    else if (const auto error = failureOf<APIError>(result))
        seen = QString("status %1").arg(error->code);
    else if (failureOf<DecodingFailure>(result))
        seen = "decoding";
    QCOMPARE(seen, outcome);
}

void TestDeviceAuthService::fetchMeReplies()
{
    ScriptedServer server;
    server.enqueue("GET", "/v3/me", ScriptedReply::json(401, R"({"user":{"email":"a@b","name":"Ada"}})"));
    server.enqueue("GET", "/v3/me", ScriptedReply::json(200, R"({"user":{"email":"a@b"},"access":true})"));
    server.enqueue("GET", "/v3/me",
                   ScriptedReply::json(200, R"({"user":{"email":"a@b","name":"Ada","x":1},"y":2})"));
    const DeviceAuthService service(APIClient(server.url()), "c");
    // The 401 carries a complete user and must still fail with its status. The second reply lacks
    // the name and fails to decode, while the third has unknown extra fields, which are ignored.
    QCOMPARE(failureOf<APIError>(awaitTask(service.fetchMe("old"))), std::optional(APIError::status(401)));
    QVERIFY(failureOf<DecodingFailure>(awaitTask(service.fetchMe("t"))));
    QCOMPARE(awaitTask(service.fetchMe("t"))->value(), (DeviceAuthService::Me{"a@b", "Ada"}));
}

void TestDeviceAuthService::pollSequence_data()
{
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<qint64>("expiresIn");
    QTest::addColumn<QList<ScriptedReply>>("replies"); // then pending for ever
    QTest::addColumn<QList<qint64>>("waits");
    QTest::addColumn<QString>("outcome");
    using R = ScriptedReply;
    const auto pending = R::json(400, R"({"error":"authorization_pending"})");

    // The first wait is the given 5 s and pending leaves it alone. Each slow_down adds 5 s, giving
    // 10 and then 15. The two unreadable replies neither end the poll nor change the wait, and the
    // token at last wins over both the status 500 and the slow_down beside it.
    QTest::newRow("pending, slow downs, unreadable, then a token whatever the status")
        << qint64(5) << qint64(900)
        << QList{pending,
                 R::json(400, R"({"access_token":null,"error":"slow_down"})"),
                 R::json(400, R"({"error":"slow_down"})"),
                 R::json(502, "<html>bad gateway</html>"),
                 R::json(500),
                 R::json(500, R"({"access_token":"tok","error":"slow_down"})")}
        << QList<qint64>{5, 5, 10, 15, 15, 15} << "token:tok";
    QTest::newRow("access denied") << qint64(5) << qint64(900)
                                   << QList{pending, R::json(400, R"({"error":"access_denied"})")}
                                   << QList<qint64>{5, 5} << "declined:access_denied";
    QTest::newRow("expired on the service")
        << qint64(5) << qint64(900) << QList{R::json(400, R"({"error":"expired_token"})")} << QList<qint64>{5}
        << "declined:expired_token";
    // Error codes are compared with case, so this is not the pending code. An unknown code ends
    // the poll and is handed on exactly as spelled.
    QTest::newRow("unknown error code, exact")
        << qint64(5) << qint64(900) << QList{R::json(400, R"({"error":"Authorization_Pending"})")}
        << QList<qint64>{5} << "declined:Authorization_Pending";
    // The deadline is 12 s. The poll sees 0, 5 and 10 s as still in time, so the third wait runs
    // to 15 s and its request is still sent; the check before a fourth wait then ends the poll.
    QTest::newRow("deadline checked before each wait")
        << qint64(5) << qint64(12) << QList<R>{} << QList<qint64>{5, 5, 5} << "declined:expired_token";
    // The deadline has passed before the first wait, so the poll ends without sending a request. A
    // negative expiry behaves the same.
    QTest::newRow("no time at all") << qint64(5) << qint64(0) << QList<R>{} << QList<qint64>{}
                                    << "declined:expired_token";
    QTest::newRow("negative expiry") << qint64(5) << qint64(-3) << QList<R>{} << QList<qint64>{}
                                     << "declined:expired_token";
    // A zero interval still goes through the clock, hence three recorded waits of 0 s. An empty
    // access_token counts as a token because the field is present and is text.
    QTest::newRow("no interval") << qint64(0) << qint64(900)
                                 << QList{pending, pending, R::json(200, R"({"access_token":""})")}
                                 << QList<qint64>{0, 0, 0} << "token:";
}

void TestDeviceAuthService::pollSequence()
{
    QFETCH(qint64, interval);
    QFETCH(qint64, expiresIn);
    QFETCH(QList<ScriptedReply>, replies);
    QFETCH(QList<qint64>, waits);
    QFETCH(QString, outcome);
    ScriptedServer server;
    // Takes over once the queued replies are used up, so rows with an empty list poll against a
    // service that stays pending.
    server.setDefault(ScriptedReply::json(400, R"({"error":"authorization_pending"})"));
    for (const auto& reply : replies)
        server.enqueue("POST", "/api/auth/device/token", reply);
    TestClock clock;
    const DeviceAuthService service(APIClient(server.url(), clock), "c");

    const auto run = runPoll(clock, service, code(interval, expiresIn));
    QCOMPARE(run.outcome, outcome);
    QCOMPARE(run.waits, waits);
    // Each wait is followed by exactly one request: none goes out before the first wait and none
    // after the outcome is settled.
    QCOMPARE(server.requests().size(), waits.size());
}

void TestDeviceAuthService::hugeServiceValuesNeverShortenTheWait()
{
    // Adding this many seconds to the current time, or converting them to a finer unit, overflows
    // 64 bits. A wrapped value would look like a deadline in the past or a wait of no length.
    constexpr auto most = std::numeric_limits<qint64>::max();
    ScriptedServer server;
    server.setDefault(ScriptedReply::json(200, R"({"access_token":"tok"})"));
    TestClock clock;
    const DeviceAuthService service(APIClient(server.url(), clock), "c");

    // A huge expiry is a long deadline, not a past one.
    const auto longLived = runPoll(clock, service, code(1, most));
    QCOMPARE(longLived.outcome, QString("token:tok"));
    QCOMPARE(longLived.waits, QList<qint64>{1});

    // A huge interval waits (practically) for ever.
    CancelSource cancel;
    auto result = std::make_shared<std::optional<ServiceResult<QString>>>();
    spawn([&, result]() -> Task<> {
        result->emplace(co_await service.pollForToken(code(most, most), cancel.token()));
    });
    QTRY_COMPARE(clock.pendingTimers(), std::size_t(1));
    // 200 years come to about 6.3e18 ns, which still fits a signed 64-bit count of at most 9.2e18,
    // so the step itself doesn't overflow.
    clock.advance(std::chrono::hours(24 * 365 * 200));
    // Gives a poll that was woken too early real time to send its request before the count is
    // checked. The one request expected is that of the first poll above.
    QTest::qWait(20);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!*result);
    // The coroutine refers to locals of this test, so it has to finish before they go; the cancel
    // ends its wait.
    cancel.cancel();
    QTRY_VERIFY(*result);
    QCOMPARE(outcome(**result), QString("cancelled"));
}

void TestDeviceAuthService::cancelledPollReturnsNoToken()
{
    ScriptedServer server;
    server.setDefault(ScriptedReply::json(200, R"({"access_token":"tok"})"));
    TestClock clock;
    const DeviceAuthService service(APIClient(server.url(), clock), "c");

    // Cancelled while waiting: no request goes out.
    CancelSource sleeping;
    auto first = std::make_shared<std::optional<ServiceResult<QString>>>();
    spawn([&, first]() -> Task<> {
        first->emplace(co_await service.pollForToken(code(5, 900), sleeping.token()));
    });
    // The poll must have reached its wait before the cancel, or the test wouldn't cover a cancel
    // that interrupts sleep.
    QTRY_COMPARE(clock.pendingTimers(), std::size_t(1));
    sleeping.cancel();
    QTRY_VERIFY(*first);
    QCOMPARE(outcome(**first), QString("cancelled"));
    QCOMPARE(server.requests().size(), 0);

    // Cancelled the moment the service grants the token: the token is not handed out.
    CancelSource polling;
    // The cancel happens when the request reaches the server, so the poll is past its wait and the
    // reply with the token is what it would get next.
    connect(&server, &ScriptedServer::requestReceived, this, [&] { polling.cancel(); });
    auto second = std::make_shared<std::optional<ServiceResult<QString>>>();
    spawn([&, second]() -> Task<> {
        second->emplace(co_await service.pollForToken(code(5, 900), polling.token()));
    });
    QTRY_COMPARE(clock.pendingTimers(), std::size_t(1));
    clock.advanceToNext();
    QTRY_VERIFY(*second);
    // One request shows that this cancel came after sending, unlike in the first half. The granted
    // token must nevertheless give way to the cancellation.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(outcome(**second), QString("cancelled"));
}

QTEST_GUILESS_MAIN(TestDeviceAuthService)
#include "TestDeviceAuthService.moc"
