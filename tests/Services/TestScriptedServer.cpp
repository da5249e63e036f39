/*
 * Drives ScriptedServer with Qt's real network and WebSocket clients and compares both ends: what
 * the client received and what the server recorded. Each test owns a fresh server, scripts it
 * before the client connects, and then waits in the event loop for replies, frames or signals. The
 * HTTP tests cover queued replies, raw request records and replies that never come or come late;
 * the last one follows three socket connections through different endings.
 */
#include "ScriptedServer.h"
#include "ScriptedSocket.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace Zadizo::Test;
using namespace std::chrono_literals;

// The scripted server is what every HTTP and socket test stands on: it must answer as scripted and record
// exactly.
class TestScriptedServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queuedRepliesThenDefault();
    void recordsRequestsRaw();
    void stallAndDrop();
    void webSocketFramesCloseAndAbort();
};

namespace {

// Checks first whether the reply is done, because a finished signal already emitted would not come
// again and the wait would run its full five seconds. After a timeout the reply is returned
// unfinished and the caller's checks fail. Ownership stays with the caller.
QNetworkReply* waitFinished(QNetworkReply* reply)
{
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(5000);
    }
    return reply;
}

// Gives 0 when no status line was received, since the attribute is then invalid.
int statusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

void TestScriptedServer::queuedRepliesThenDefault()
{
    ScriptedServer server;
    server.enqueue("GET", "/a", ScriptedReply::json(200, "first"));
    server.enqueue("GET", "/a", ScriptedReply::json(409, "second").withHeader("X-Note", "yes"));
    QNetworkAccessManager manager;
    // The replies are queued for "/a" while the request carries a query, so matching goes by path
    // without it.
    const auto url = server.url().resolved(QUrl("/a?x=1"));

    // The reply is also a child of the manager; declared later, the pointer is destroyed first and
    // the manager does not delete it again.
    std::unique_ptr<QNetworkReply> one(waitFinished(manager.get(QNetworkRequest(url))));
    QCOMPARE(statusOf(one.get()), 200);
    QCOMPARE(one->readAll(), QByteArray("first"));
    std::unique_ptr<QNetworkReply> two(waitFinished(manager.get(QNetworkRequest(url))));
    QCOMPARE(statusOf(two.get()), 409);
    QCOMPARE(two->rawHeader("X-Note"), QByteArray("yes"));
    QCOMPARE(two->readAll(), QByteArray("second"));
    // Both queued replies are used up and no default was set, so the server answers 404.
    std::unique_ptr<QNetworkReply> three(waitFinished(manager.get(QNetworkRequest(url))));
    QCOMPARE(statusOf(three.get()), 404);
}

void TestScriptedServer::recordsRequestsRaw()
{
    ScriptedServer server;
    server.setDefault(ScriptedReply::json(200));
    QNetworkAccessManager manager;
    // %2F and %3F would turn into a path separator and a query mark if decoded, so they show
    // whether the record is truly raw.
    QNetworkRequest request(QUrl(server.url().toString() + "/p%2Fq/x%3F?k=%20v"));
    request.setRawHeader("X-Token", "Bearer abc");
    std::unique_ptr<QNetworkReply> reply(
        waitFinished(manager.sendCustomRequest(request, "PATCH", "{\"a\":1}")));
    QCOMPARE(server.requests().size(), 1);
    const auto& seen = server.requests().first();
    QCOMPARE(seen.method, QByteArray("PATCH"));
    QCOMPARE(seen.target, QByteArray("/p%2Fq/x%3F?k=%20v"));
    QCOMPARE(seen.path(), QByteArray("/p%2Fq/x%3F"));
    // Header lines keep the spelling that was sent, while the lookup by name below ignores letter
    // case.
    QVERIFY(seen.headerLines.contains("X-Token: Bearer abc"));
    QCOMPARE(seen.header("x-token"), std::optional<QByteArray>("Bearer abc"));
    // The request set no content type, and none may appear in the record.
    QCOMPARE(seen.headerCount("Content-Type"), 0);
    QCOMPARE(seen.body, QByteArray("{\"a\":1}"));
}

void TestScriptedServer::stallAndDrop()
{
    ScriptedServer server;
    server.enqueue("GET", "/stall", ScriptedReply::stall());
    // Qt sends a request again once when its connection closes before any reply byte.
    server.enqueue("GET", "/drop", ScriptedReply::drop());
    server.enqueue("GET", "/drop", ScriptedReply::drop());
    server.enqueue("GET", "/late", ScriptedReply::json(200, "late").after(150ms));
    QNetworkAccessManager manager;

    QNetworkRequest stalled(server.url().resolved(QUrl("/stall")));
    // The stalled reply never arrives, so this timeout is what ends the request.
    stalled.setTransferTimeout(200);
    std::unique_ptr<QNetworkReply> stall(waitFinished(manager.get(stalled)));
    QVERIFY(stall->error() != QNetworkReply::NoError);
    // No status at all shows that the failure came before any response, not from an error reply.
    QVERIFY(!stall->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());

    std::unique_ptr<QNetworkReply> drop(
        waitFinished(manager.get(QNetworkRequest(server.url().resolved(QUrl("/drop"))))));
    QCOMPARE(drop->error(), QNetworkReply::RemoteHostClosedError);

    QElapsedTimer timer;
    // Started before the request goes out, so the elapsed time must include the scripted 150 ms.
    timer.start();
    std::unique_ptr<QNetworkReply> late(
        waitFinished(manager.get(QNetworkRequest(server.url().resolved(QUrl("/late"))))));
    QVERIFY(timer.elapsed() >= 150);
    QCOMPARE(late->readAll(), QByteArray("late"));
    QCOMPARE(server.requests().last().target, QByteArray("/late"));
}

void TestScriptedServer::webSocketFramesCloseAndAbort()
{
    ScriptedServer server;
    server.acceptWebSocket("/ws");
    QWebSocket client;
    // The spies exist before open(), so no signal can slip past them.
    QSignalSpy received(&client, &QWebSocket::textMessageReceived);
    QSignalSpy closed(&client, &QWebSocket::disconnected);
    QNetworkRequest request(server.url("ws").resolved(QUrl("/ws")));
    // The value ends in a space, and the handshake record is expected to keep it.
    request.setRawHeader("Authorization", "Bearer ");
    client.open(request);
    QVERIFY(server.waitForSockets(1));
    auto* socket = server.sockets().first();
    QVERIFY(socket->handshake().headerLines.contains("Authorization: Bearer "));
    // A socket on the server's side does not mean the client has finished its handshake, and
    // sending has to wait for that.
    QTRY_VERIFY(client.state() == QAbstractSocket::ConnectedState);

    client.sendTextMessage("hello");
    // 70000 bytes exceed the 65535 that a 16-bit length can hold, so the frame needs the 64-bit
    // length form.
    client.sendBinaryMessage(QByteArray(70000, 'x'));
    QVERIFY(socket->waitForFrames(2));
    QCOMPARE(socket->texts(), QList<QByteArray>{"hello"});
    QCOMPARE(socket->frames()[1].opcode, ScriptedFrame::Binary);
    QCOMPARE(socket->frames()[1].payload.size(), 70000);
    // The WebSocket protocol requires clients to mask their frames.
    QVERIFY(socket->frames()[0].masked);

    socket->sendText("{\"type\":\"show-join\"}");
    QVERIFY(received.wait(5000));
    QCOMPARE(received.first().first().toString(), QString("{\"type\":\"show-join\"}"));

    // Codes from 4000 to 4999 are left to applications; code and reason must both reach the
    // client.
    socket->close(4001, "bye");
    QVERIFY(closed.wait(5000));
    QCOMPARE(int(client.closeCode()), 4001);
    QCOMPARE(client.closeReason(), QString("bye"));

    // The client's own close is recorded with its code, and an abort ends a second connection at once.
    QWebSocket second;
    second.open(server.url("ws").resolved(QUrl("/ws")));
    // The count covers earlier connections too, so the second socket is at index 1 although the
    // first has closed.
    QVERIFY(server.waitForSockets(2));
    QTRY_VERIFY(second.state() == QAbstractSocket::ConnectedState);
    second.close(QWebSocketProtocol::CloseCodeGoingAway);
    QVERIFY(server.sockets()[1]->waitForFrames(1));
    // The close arrives as a recorded frame, and "going away" is code 1001 in the protocol.
    QCOMPARE(server.sockets()[1]->frames().first().closeCode(), std::optional<quint16>(1001));

    QWebSocket third;
    QSignalSpy thirdClosed(&third, &QWebSocket::disconnected);
    third.open(server.url("ws").resolved(QUrl("/ws")));
    QVERIFY(server.waitForSockets(3));
    QTRY_VERIFY(third.state() == QAbstractSocket::ConnectedState);
    server.sockets()[2]->abort();
    QVERIFY(thirdClosed.wait(5000));
    // The client sent nothing, and the abort leaves no close frame behind.
    QCOMPARE(server.sockets()[2]->frames().size(), 0);
}

// The application object created here provides the event loop that the network classes and the
// waits depend on.
QTEST_GUILESS_MAIN(TestScriptedServer)
#include "TestScriptedServer.moc"
