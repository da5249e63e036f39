/*
 * Tests the lineup socket from end to end, with a client connection from LineupSocketService
 * talking to a scripted WebSocket server. Frames from the server come out of a FrameStream one
 * element at a time, texts go the other way through send and sendHeartbeat, and a close or a
 * failure ends both. The helpers turn coroutine results into plain values by running the event
 * loop until something arrives or a time limit passes. One test starts this program again as a
 * child process, which is why the file has its own main.
 */
#include "Core/MainQueue.h"
#include "Core/Task.h"
#include "ScriptedServer.h"
#include "ScriptedSocket.h"
#include "Services/LineupSocketService.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

namespace {

const QByteArray kPath = "/v3/host/socket";
const QByteArray kEmptySnapshot = R"({"type":"lineup.snapshot","presenters":[]})";
const QByteArray kSnapshot =
    R"({"type":"lineup.snapshot","presenters":[{"id":"p1","status":"ready","link":"l"}]})";

using Outcome = FrameStream::Outcome;

// A reader that asks the stream for its next element, as the session does, and holds what came.
struct PendingNext
{
    // Shared with the coroutine, which holds its own copy of the pointer, so the place it writes
    // to does not depend on this object's lifetime.
    std::shared_ptr<std::optional<Outcome>> outcome = std::make_shared<std::optional<Outcome>>();
    TaskHandle task;

    explicit PendingNext(FrameStream stream)
    {
        // spawn is given the lambda itself, not the task it returns. A coroutine lambda reads its
        // captures from the lambda object, so that object has to live as long as the coroutine
        // runs.
        task = spawn([stream, outcome = outcome]() -> Task<> { *outcome = co_await stream.next(); });
    }
    bool wait(std::chrono::milliseconds timeout = 5s)
    {
        // qWaitFor keeps the event loop running while it polls; a blocking wait would stop the
        // very work that delivers the element.
        return QTest::qWaitFor([this] { return outcome->has_value(); }, int(timeout.count()));
    }
};

// Asks for one element and waits up to five seconds. A wait that runs out becomes a transport
// failure with its own text, so callers get an Outcome either way.
Outcome nextOf(const FrameStream& stream)
{
    PendingNext next(stream);
    if (!next.wait())
        return SocketFailure{SocketFailureKind::transport, "test: no element within 5 s"};
    // The first star reaches the optional and the second the Outcome inside it.
    return std::move(**next.outcome);
}

// Gives each element a short text so that a whole sequence can be compared as one list. A snapshot
// shows just its number of presenters, a signal its full text.
QString describe(const Outcome& outcome)
{
    if (!outcome.ok())
        return "failure: " + outcome.error().text;
    const auto& value = outcome.value().value;
    if (const auto* snapshot = std::get_if<LineupSnapshot>(&value))
        return QString("snapshot of %1").arg(snapshot->presenters.size());
    if (const auto* signal = std::get_if<HostFrame::Signal>(&value))
        return "signal " + signal->text;
    return "show-join";
}

Result<Done, SocketFailure> awaitResult(Task<Result<Done, SocketFailure>> task)
{
    auto result = std::make_shared<std::optional<Result<Done, SocketFailure>>>();
    // The lambda is mutable because it moves the captured task on. The result goes through shared
    // storage, since the coroutine may finish after this function has given up waiting.
    spawn([task = std::move(task), result]() mutable -> Task<> { *result = co_await std::move(task); });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 5000))
        return SocketFailure{SocketFailureKind::transport, "test: no result"};
    return result->value_or(SocketFailure{SocketFailureKind::transport, "test: no result"});
}

// The close frames the server got from the client: code and reason.
QList<std::pair<std::optional<quint16>, QByteArray>> closesOf(const ScriptedSocket& socket)
{
    // Every close frame is kept in order, so comparing with a list of one entry also shows that
    // the client sent no second close.
    QList<std::pair<std::optional<quint16>, QByteArray>> closes;
    for (const auto& frame : socket.frames())
        if (frame.opcode == ScriptedFrame::Close)
            closes << std::pair(frame.closeCode(), frame.closeReason());
    return closes;
}

class Fixture
{
public:
    // Sets the usual answer for the socket path. The tests of failed openings queue an HTTP reply
    // for the same path, which has to take precedence over it.
    Fixture() { server.acceptWebSocket(kPath); }
    // The default limit is far longer than the waits in these tests, so it does not end a
    // connection by itself; the tests of failed openings pass 300 ms.
    LineupSocketService service(std::chrono::milliseconds openTimeout = 60s) const
    {
        return LineupSocketService{server.url(), openTimeout};
    }
    // Null if no client connects in time. The socket belongs to the fixture's server and must not
    // be used after the fixture is gone.
    ScriptedSocket* waitForSocket() { return server.waitForSockets(1) ? server.sockets().first() : nullptr; }
    // The server's side once the client too has seen the socket open (a send succeeds only then).
    ScriptedSocket* waitUntilOpen(const LineupConnection& connection)
    {
        auto* socket = waitForSocket();
        // The attempt that succeeds leaves one "open?" text among the server's frames, so a test
        // that counts frames has to allow for it.
        const bool open =
            socket && QTest::qWaitFor([&] { return awaitResult(connection.send("open?")).ok(); });
        return open ? socket : nullptr;
    }

    ScriptedServer server;
};

} // namespace

class TestLineupConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void socketAddressFollowsTheBaseURL_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QUrl>("socket");
        QTest::newRow("https") << QUrl("https://api.example:8443")
                               << QUrl("wss://api.example:8443/v3/host/socket");
        // The path of the base is kept, and its trailing slash does not lead to a double one.
        QTest::newRow("https with a path") << QUrl("https://h/api/") << QUrl("wss://h/api/v3/host/socket");
        QTest::newRow("http with a path") << QUrl("http://h/api") << QUrl("ws://h/api/v3/host/socket");
        QTest::newRow("upper-case scheme") << QUrl("HTTPS://h") << QUrl("wss://h/v3/host/socket");
        QTest::newRow("other scheme") << QUrl("ftp://h/x") << QUrl("ws://h/x/v3/host/socket");
        // Among these rows only https, in either letter case, leads to wss. The others give ws,
        // even a base that is already wss.
        QTest::newRow("already a socket") << QUrl("wss://h") << QUrl("ws://h/v3/host/socket");
    }
    void socketAddressFollowsTheBaseURL()
    {
        QFETCH(QUrl, base);
        QFETCH(QUrl, socket);
        QCOMPARE(LineupSocketService::socketURL(base), socket);
    }

    void unusableBaseURLStopsTheProcess()
    {
        QProcess child;
        // The bad address ends the process, so it has to be tried in a child. The bracket that is
        // never closed makes the URL invalid.
        child.start(QCoreApplication::applicationFilePath(), {"--connect", "http://[::1"});
        QVERIFY(child.waitForFinished(30000));
        // How a fatal error ends a process depends on the platform, so a crash and a nonzero exit
        // code both count.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY(child.readAllStandardError().contains("AppConfig.apiBaseURL is not a valid URL"));
    }

    void handshakeCarriesTheToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("token") << "tok.en-1" << QByteArray("Authorization: Bearer tok.en-1");
        // An empty token still sends the header, with nothing after the space.
        QTest::newRow("empty token") << "" << QByteArray("Authorization: Bearer ");
    }
    void handshakeCarriesTheToken()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, line);
        Fixture fixture;
        // The service is a temporary that is gone after this statement; the connection has to work
        // without it.
        const auto connection = fixture.service().connect(token);
        auto* socket = fixture.waitForSocket();
        QVERIFY(socket);
        const auto& handshake = socket->handshake();
        QCOMPARE(handshake.method, QByteArray("GET"));
        QCOMPARE(handshake.target, kPath);
        QCOMPARE(handshake.headerLines.count(line), 1);
        // Only what the protocol needs besides the token: no origin, subprotocol or extension.
        QList<QByteArray> names;
        for (const QByteArray& header : handshake.headerLines)
            names << header.left(header.indexOf(':'));
        // The order is compared too, so any header added, dropped or moved fails the test.
        QCOMPARE(names, (QList<QByteArray>{"Host", "Upgrade", "Connection", "Sec-WebSocket-Key",
                                           "Sec-WebSocket-Version", "Authorization"}));
        connection->close();
        QVERIFY(socket->waitForDisconnected());
        // Still a single socket, so closing did not lead to a new connection.
        QCOMPARE(fixture.server.sockets().size(), 1);
    }

    void framesArriveInOrderAndTheRestIsSkipped()
    {
        Fixture fixture;
        const auto connection = fixture.service().connect("t");
        const FrameStream frames = connection->frames();
        auto* socket = fixture.waitForSocket();
        QVERIFY(socket);
        const QByteArray offer = "{ \"type\": \"offer\",\n \"sdp\":\"v=0\\r\\n\\u00e9\" }";
        // Nine frames go out and five should arrive. The binary frame, the broken text, the
        // snapshot without presenters and the heartbeat are dropped without ending the stream.
        socket->sendText(kEmptySnapshot);
        // The content is a valid snapshot, so being binary is the only reason to skip it. If it
        // were read, "snapshot of 1" would come second.
        socket->sendBinary(kSnapshot);
        socket->sendText("not json");
        socket->sendText(R"({"type":"lineup.snapshot"})");
        socket->sendText(offer);
        socket->sendText(R"({"type":"heartbeat","stage":false})");
        socket->sendText(R"({"type":"show-join","code":"X"})");
        socket->sendText("{\"type\":\"candidate\",\"c\":\"\xc3\xa9\"}");
        socket->sendText(kSnapshot);

        QStringList seen;
        for (int i = 0; i < 5; ++i)
            seen << describe(nextOf(frames));
        QCOMPARE(seen, (QStringList{"snapshot of 0", "signal " + QString::fromUtf8(offer), "show-join",
                                    QString::fromUtf8("signal {\"type\":\"candidate\",\"c\":\"\xc3\xa9\"}"),
                                    "snapshot of 1"}));
        connection->close();
        QVERIFY(socket->waitForDisconnected());
    }

    void sendsTextsExactly()
    {
        Fixture fixture;
        const auto connection = fixture.service().connect("t");
        // Before the socket is open there is nothing to send on.
        QCOMPARE(awaitResult(connection->send("early")).ok(), false);
        auto* socket = fixture.waitForSocket();
        QVERIFY(socket);
        // Heartbeats are tried until one succeeds, which shows that the client side is open.
        // Failed tries must leave nothing behind, because the list below has room for just one
        // heartbeat from this loop.
        QVERIFY(QTest::qWaitFor(
            [&] { return awaitResult(connection->sendHeartbeat(false, std::nullopt)).ok(); }));
        socket->waitForFrames(1);
        const QString answer = "{\"type\":\"answer\" , \"sdp\":\"\u00e9\\n\"}";
        // In MacWord the first value is onPower and the second lidClosed. The later {true, false}
        // call tells them apart; two equal values would hide a swap.
        QVERIFY(awaitResult(connection->sendHeartbeat(true, MacWord{true, true})).ok());
        QVERIFY(awaitResult(connection->sendHeartbeat(false, MacWord{false, false})).ok());
        QVERIFY(awaitResult(connection->sendHeartbeat(true, MacWord{true, false})).ok());
        QVERIFY(awaitResult(connection->send(answer)).ok());
        // Five frames are one heartbeat from the loop, the three with a MacWord and the answer.
        // The refused "early" must not be among them.
        QVERIFY(socket->waitForFrames(5));
        // Compared byte for byte, so the order of keys and the lack of spaces are part of what is
        // checked. Without a MacWord the mac key is left out altogether.
        QCOMPARE(socket->texts(),
                 (QList<QByteArray>{
                     R"({"type":"heartbeat","stage":false})",
                     R"({"type":"heartbeat","stage":true,"mac":{"onPower":true,"lidClosed":true}})",
                     R"({"type":"heartbeat","stage":false,"mac":{"onPower":false,"lidClosed":false}})",
                     R"({"type":"heartbeat","stage":true,"mac":{"onPower":true,"lidClosed":false}})",
                     answer.toUtf8(),
                 }));
        QCOMPARE(LineupConnection::heartbeat(false, std::nullopt), R"({"type":"heartbeat","stage":false})");

        connection->close();
        QVERIFY(!awaitResult(connection->send("late")).ok());
        QVERIFY(socket->waitForDisconnected());
    }

    void closeEndsAPendingWaitAtOnce()
    {
        Fixture fixture;
        const auto connection = fixture.service().connect("t");
        auto* socket = fixture.waitUntilOpen(*connection);
        QVERIFY(socket);
        PendingNext next(connection->frames());
        // Gives the reader time to reach its wait. The check that follows makes sure that the
        // outcome seen later comes from close() and not from an earlier end.
        QTest::qWait(20);
        QVERIFY(!next.outcome->has_value());

        connection->close();
        // Without a turn of the network: only queued work runs, so no reply of the server can have come.
        MainQueue::drain();
        QVERIFY(next.outcome->has_value());
        QCOMPARE(next.outcome->value().ok(), false);
        QCOMPARE(next.outcome->value().error().kind, SocketFailureKind::closed);
        // A stream taken after the close ends as well, so the end does not belong only to the
        // reader that was waiting.
        QVERIFY(!nextOf(connection->frames()).ok());

        QVERIFY(socket->waitForDisconnected());
        // 1001 is the WebSocket code for an endpoint that is going away; it is sent with an empty
        // reason.
        QCOMPARE(closesOf(*socket), (QList<std::pair<std::optional<quint16>, QByteArray>>{{1001, ""}}));
    }

    void lastOwnerGoingClosesWith1001()
    {
        Fixture fixture;
        auto connection = fixture.service().connect("t");
        auto* socket = fixture.waitUntilOpen(*connection);
        QVERIFY(socket);
        // Held in an optional so that the stream, the socket's second owner, can be dropped at a
        // chosen moment.
        auto frames = std::make_optional(connection->frames());

        // The reader still holds the socket: it stays open and goes on reading.
        connection.reset();
        // Leaves time for a wrongly sent close to arrive before the socket is checked.
        QTest::qWait(50);
        QVERIFY(socket->isConnected());
        socket->sendText(kSnapshot);
        QCOMPARE(describe(nextOf(*frames)), "snapshot of 1");

        // The last owner goes here. Nobody has called close(), yet the same 1001 has to go out.
        frames.reset();
        QVERIFY(socket->waitForDisconnected());
        QCOMPARE(closesOf(*socket), (QList<std::pair<std::optional<quint16>, QByteArray>>{{1001, ""}}));
        QCOMPARE(fixture.server.sockets().size(), 1);
    }

    void closingAndLettingGoAtOnceStillSendsTheClose()
    {
        Fixture fixture;
        auto connection = fixture.service().connect("t");
        auto* socket = fixture.waitUntilOpen(*connection);
        QVERIFY(socket);
        // The event loop does not run between the close and the reset, so the socket has to
        // outlive its last owner until the close frame is sent, and letting go must not send a
        // second one.
        connection->close();
        connection.reset();
        QVERIFY(socket->waitForDisconnected());
        QCOMPARE(closesOf(*socket), (QList<std::pair<std::optional<quint16>, QByteArray>>{{1001, ""}}));
    }

    void serverEndingTheSocketEndsTheStream_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("closing handshake") << false;
        QTest::newRow("dropped connection") << true;
    }
    void serverEndingTheSocketEndsTheStream()
    {
        QFETCH(bool, abort);
        Fixture fixture;
        const auto connection = fixture.service().connect("t");
        const FrameStream frames = connection->frames();
        auto* socket = fixture.waitForSocket();
        QVERIFY(socket);
        socket->sendText(kSnapshot);
        QCOMPARE(describe(nextOf(frames)), "snapshot of 1");
        // Asked for before the server ends the socket, so this covers a reader that is already
        // waiting; the nextOf calls further down cover readers that come afterwards.
        PendingNext pending(frames);
        if (abort)
            socket->abort();
        else
            socket->close(1011, "bye");
        QVERIFY(pending.wait());
        QVERIFY(!pending.outcome->value().ok());
        // The end stays: every later element fails the same way.
        QVERIFY(!nextOf(frames).ok());
        QVERIFY(!nextOf(connection->frames()).ok());
        QVERIFY(!awaitResult(connection->send("after")).ok());
    }

    void openingFailuresEndTheStream_data()
    {
        // The number picks the scene: 0 answers with HTTP 401 in place of the upgrade, 1 uses a
        // port without a listener and 2 stalls the reply. Only the last should run into the 300 ms
        // limit and give timedOut.
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("kind");
        QTest::newRow("refused handshake") << 0 << int(SocketFailureKind::transport);
        QTest::newRow("nobody listening") << 1 << int(SocketFailureKind::transport);
        QTest::newRow("no answer in time") << 2 << int(SocketFailureKind::timedOut);
    }
    void openingFailuresEndTheStream()
    {
        QFETCH(int, how);
        QFETCH(int, kind);
        Fixture fixture;
        auto service = fixture.service(300ms);
        if (how == 0)
            fixture.server.enqueue("GET", kPath, ScriptedReply::json(401, R"({"error":"unauthorized"})"));
        if (how == 1) {
            // Listening makes the system choose a free port. Once the listener is closed again, a
            // connection to that port finds nobody there.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            // The port has to be read before close(), because a QTcpServer that is not listening
            // reports port 0.
            service.baseURL = QUrl(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
            closed.close();
        }
        if (how == 2)
            fixture.server.enqueue("GET", kPath, ScriptedReply::stall());

        const auto connection = service.connect("t");
        const Outcome outcome = nextOf(connection->frames());
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.error().kind), kind);
        // In none of the three scenes may the server have accepted a WebSocket.
        QCOMPARE(fixture.server.sockets().size(), 0);
        if (how == 2) {
            // The stalled handshake is given up, not left open behind the failure.
            QVERIFY(QTest::qWaitFor([&] { return fixture.server.requests().size() == 1; }));
        }
    }
};

// Written out in place of the QTest macro because the program has two modes: the tests, or a
// single connection attempt as the child of unusableBaseURLStopsTheProcess. The application object
// is made first, since the sockets and the event loop need it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program's own path is the first argument, so three in all means the option and one
    // address. Other arguments are left to QTest.
    if (app.arguments().size() == 3 && app.arguments()[1] == "--connect") {
        // If connect returns, the child exits with 0, which the parent test counts as a failure.
        LineupSocketService{QUrl(app.arguments()[2])}.connect("t");
        return 0;
    }
    TestLineupConnection test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestLineupConnection.moc"
