/*
 * Runs APIClient against small scripted servers on this machine and checks both what it puts on
 * the wire and how it reports the outcome. An HTTP reply, even a 500, is a successful result
 * carrying status and body; refused, dropped, timed-out and cancelled requests come back as typed
 * errors. Results are therefore tested in two steps, first that the awaited optional holds
 * something and then what the ServiceResult in it says. Scripted replies for the same path are
 * used up in the order they were queued, which several tests rely on.
 */
#include "AwaitTask.h"
#include "ScriptedServer.h"
#include "ServiceChecks.h"
#include "Services/APIClient.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;
using Method = APIClient::Method;

class TestAPIClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headersOnlyWhereDue();
    void statusPassesThrough_data();
    void statusPassesThrough();
    void failureKinds();
    void cancelAbortsAtOnce();
    void noTokenToAnotherOrigin();
    void pathsAndSegments_data();
    void pathsAndSegments();
};

void TestAPIClient::headersOnlyWhereDue()
{
    ScriptedServer server;
    server.setDefault(ScriptedReply::json(200));
    const APIClient api(server.url());

    // The four calls are awaited one after another, so the server records them in this order and
    // the indexes 0 to 3 below are reliable.
    QVERIFY(awaitTask(api.raw("/v3/me", Method::get, std::nullopt, "tok en")));
    QVERIFY(awaitTask(
        api.raw("/api/auth/device/code", Method::post, QJsonObject{{"client_id", "c"}}, std::nullopt)));
    QVERIFY(awaitTask(api.raw("/v3/host/end", Method::post, std::nullopt, "t")));
    QVERIFY(awaitTask(api.raw("/v3/host/presenters/x", Method::delete_, std::nullopt, "t")));
    QCOMPARE(server.requests().size(), 4);

    const auto& get = server.requests()[0];
    QCOMPARE(get.method + ' ' + get.target, QByteArray("GET /v3/me"));
    // The space in the token shows that it is passed on unchanged, neither quoted nor encoded.
    QVERIFY(get.headerLines.contains("Authorization: Bearer tok en"));
    QCOMPARE(get.headerCount("Content-Type"), 0);
    QVERIFY(get.body.isEmpty());

    const auto& withBody = server.requests()[1];
    QCOMPARE(withBody.headerCount("Authorization"), 0);
    QVERIFY(withBody.headerLines.contains("Content-Type: application/json"));
    // The comparison is byte for byte, so the client has to send compact JSON without spaces or
    // line breaks.
    QCOMPARE(withBody.body, QByteArray(R"({"client_id":"c"})"));

    const auto& bareSend = server.requests()[2];
    QCOMPARE(bareSend.method, QByteArray("POST"));
    QCOMPARE(bareSend.headerCount("Content-Type"), 0);
    QVERIFY(bareSend.body.isEmpty());
    QCOMPARE(server.requests()[3].method, QByteArray("DELETE"));
}

void TestAPIClient::statusPassesThrough_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // HTTP allows no body with a 204, so that row expects an empty one. The others carry an error
    // body even at 200, which shows that the client doesn't interpret it.
    for (int status : {200, 201, 204, 400, 401, 404, 409, 500, 503})
        QTest::addRow("%d", status) << status
                                    << (status == 204 ? QByteArray() : QByteArray(R"({"error":"x"})"));
    QTest::newRow("200 empty") << 200 << QByteArray();
}

void TestAPIClient::statusPassesThrough()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ScriptedServer server;
    server.enqueue("GET", "/v3/me", ScriptedReply::json(status, body));
    const auto result = awaitTask(APIClient(server.url()).raw("/v3/me", Method::get, std::nullopt, "t"));
    QVERIFY(result && result->ok());
    QCOMPARE(result->value(), (APIClient::Response{status, body}));
}

void TestAPIClient::failureKinds()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    QUrl closedUrl("http://127.0.0.1");
    // Listening without a port number lets the system pick a free one. It has to be read before
    // close(), after which the server no longer reports it and connections to it are refused.
    closedUrl.setPort(closed.serverPort());
    closed.close();
    const auto refused = awaitTask(APIClient(closedUrl).raw("/v3/me", Method::get, std::nullopt, "t"));
    QCOMPARE(failureOf<TransportFailure>(refused).value().error, QNetworkReply::ConnectionRefusedError);

    ScriptedServer server;
    server.enqueue("GET", "/stall", ScriptedReply::stall());
    server.enqueue("GET", "/drop", ScriptedReply::drop());
    // Queued twice although the test asks for it once: if the network layer sends the request
    // again after the connection is lost, the second attempt meets a drop as well.
    server.enqueue("GET", "/drop", ScriptedReply::drop());
    server.enqueue("GET", "/slow", ScriptedReply::json(200, "{}").after(150ms));
    // With a limit of 100 ms this client would also give up on /slow, which answers after 150 ms.
    // That path is therefore requested further down by a client that waits 2 s.
    const APIClient impatient(server.url(), Clock::system(), 100ms);

    const auto stalled = awaitTask(impatient.raw("/stall", Method::get, std::nullopt, std::nullopt));
    // The whole failure is compared, text included, so a timeout has to carry the client's own
    // message. The other transport failures are checked by error code at most.
    QCOMPARE(failureOf<TransportFailure>(stalled).value(),
             (TransportFailure{QNetworkReply::TimeoutError, APIClient::timedOutText}));
    // A peer that speaks something else ends in a transport failure, never in a status.
    ScriptedServer notHttp;
    notHttp.setDefault(ScriptedReply::rawBytes("SSH-2.0-OpenSSH_9.2\r\n\r\n"));
    const auto garbage =
        awaitTask(APIClient(notHttp.url()).raw("/v3/me", Method::get, std::nullopt, std::nullopt));
    QVERIFY(failureOf<TransportFailure>(garbage));
    // A reply that is no HTTP response at all.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("v3"));
    QFile file(dir.filePath("v3/me"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    // Qt's network access manager can also read file URLs. The read succeeds but has no HTTP
    // status, so there is no network error to report and the result is the general transport error
    // instead of a TransportFailure.
    const auto local = awaitTask(
        APIClient(QUrl::fromLocalFile(dir.path())).raw("/v3/me", Method::get, std::nullopt, std::nullopt));
    QCOMPARE(failureOf<APIError>(local), std::optional(APIError::transport()));
    const auto dropped =
        awaitTask(APIClient(server.url()).raw("/drop", Method::get, std::nullopt, std::nullopt));
    QCOMPARE(failureOf<TransportFailure>(dropped).value().error, QNetworkReply::RemoteHostClosedError);

    // A reply that comes late but within the limit still arrives.
    const auto slow = awaitTask(
        APIClient(server.url(), Clock::system(), 2s).raw("/slow", Method::get, std::nullopt, std::nullopt));
    QVERIFY(slow && slow->ok());
}

void TestAPIClient::cancelAbortsAtOnce()
{
    ScriptedServer server;
    server.setDefault(ScriptedReply::stall());
    const APIClient api(server.url());
    CancelSource cancel;
    auto task = api.raw("/v3/host/end", Method::post, std::nullopt, "t", cancel.token());
    // Cancelling only after the request has arrived makes sure that the abort hits a running
    // request and not one that was never sent.
    QVERIFY(server.waitForRequests(1));
    QElapsedTimer timer;
    timer.start();
    cancel.cancel();
    const auto result = awaitTask(std::move(task), 2s);
    // The server never answers, so an end within a second can only come from the cancel.
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(failureOf<Cancelled>(result));

    // Already cancelled: nothing is sent.
    QVERIFY(
        failureOf<Cancelled>(awaitTask(api.raw("/v3/me", Method::get, std::nullopt, "t", cancel.token()))));
    // The token stays cancelled after its first use, so the count still stands at the one request
    // from above.
    QCOMPARE(server.requests().size(), 1);
}

void TestAPIClient::noTokenToAnotherOrigin()
{
    ScriptedServer service;
    ScriptedServer elsewhere;
    elsewhere.setDefault(ScriptedReply::json(200, "{}"));
    // The two servers differ only in port, which is enough to make them different origins. The
    // absolute URL is needed because a relative Location would lead back to the first server.
    const auto target = elsewhere.url().resolved(QUrl("/v3/me")).toEncoded();
    service.enqueue("GET", "/v3/me", ScriptedReply::json(302).withHeader("Location", target));
    service.enqueue("GET", "/v3/me", ScriptedReply::json(307).withHeader("Location", target));
    // The same origin is still followed.
    service.enqueue("GET", "/moved", ScriptedReply::json(302).withHeader("Location", "/v3/host/events"));
    service.enqueue("GET", "/v3/host/events", ScriptedReply::json(200, "here"));
    const APIClient api(service.url());

    // The statuses must be listed in the order in which the replies were queued. In both cases the
    // caller gets the redirect itself as the result.
    for (int status : {302, 307}) {
        const auto result = awaitTask(api.raw("/v3/me", Method::get, std::nullopt, "secret"));
        QVERIFY(result && result->ok());
        QCOMPARE(result->value().status, status);
    }
    // A wrongly followed redirect might arrive a little after the result, so it gets 50 ms to show
    // up before the count is trusted to be zero.
    QTest::qWait(50);
    QCOMPARE(elsewhere.requests().size(), 0);

    const auto followed = awaitTask(api.raw("/moved", Method::get, std::nullopt, "secret"));
    QVERIFY(followed && followed->ok());
    QCOMPARE(followed->value(), (APIClient::Response{200, "here"}));
    QVERIFY(service.requests().last().headerLines.contains("Authorization: Bearer secret"));
}

void TestAPIClient::pathsAndSegments_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("segment"); // empty: refused
    QTest::newRow("ordinary") << "p_1-A.b~c"
                              << "p_1-A.b~c";
    // With its slashes encoded the id stays a single segment; left bare, it would climb out of the
    // presenters path and name another endpoint.
    QTest::newRow("slash") << "../../event/end"
                           << "..%2F..%2Fevent%2Fend";
    QTest::newRow("query and fragment") << "a?b#c"
                                        << "a%3Fb%23c";
    // The percent sign is encoded too. Otherwise an id that literally contains "%2F" would be read
    // by the service as a slash.
    QTest::newRow("percent") << "a%2Fb"
                             << "a%252Fb";
    QTest::newRow("space and non-ASCII") << "a b\u00e9"
                                         << "a%20b%C3%A9";
    QTest::newRow("three dots") << "..."
                                << "...";
    QTest::newRow("empty") << ""
                           << "";
    // URL handling drops "." and "..", and encoding them doesn't help because "%2E" means the same
    // as a dot. They are refused, while "..." is an ordinary name.
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("dot dot") << ".."
                             << "";
}

void TestAPIClient::pathsAndSegments()
{
    QFETCH(QString, id);
    QFETCH(QString, segment);
    const auto result = APIClient::pathSegment(id);
    if (segment.isEmpty()) {
        QVERIFY(!result.ok());
        QVERIFY(std::holds_alternative<InvalidRequest>(result.error()));
        return;
    }
    QVERIFY(result.ok());
    QCOMPARE(result.value(), segment);
    // The segment is already encoded, so endpoint() must neither encode it again, making "%252F"
    // of "%2F", nor decode it. FullyEncoded keeps toString() from prettifying the escapes before
    // the comparison.
    const auto url = APIClient::endpoint(QUrl("https://api.example.test"), "/v3/host/presenters/" + segment);
    QCOMPARE(url.toString(QUrl::FullyEncoded), "https://api.example.test/v3/host/presenters/" + segment);
}

QTEST_GUILESS_MAIN(TestAPIClient)
#include "TestAPIClient.moc"
