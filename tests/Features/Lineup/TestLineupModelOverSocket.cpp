/*
 * Plays one long host session in which each step relies on the one before: connect, receive a
 * snapshot, lose the connection, redial, then invite, remove, signal and stop on the second
 * connection. Socket traffic is driven by hand through the server's sockets, while HTTP answers
 * are queued ahead of the call that uses them. Virtual time moves only through clock.advance(),
 * and waits such as QTRY_COMPARE run the event loop so that real network traffic can arrive.
 */
#include "AwaitTask.h"
#include "Features/Lineup/LineupAPIAdapter.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Lineup/LineupSocketAdapter.h"
#include "ScriptedServer.h"
#include "ScriptedSocket.h"
#include "TestClock.h"

#include <QTest>

#include <memory>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

// The model with the real socket and API clients against a scripted service on loopback; back-off and
// heartbeat time is virtual, the sockets are real.
class TestLineupModelOverSocket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void redialsAfterADropAndAppliesTheNextSnapshot();
};

void TestLineupModelOverSocket::redialsAfterADropAndAppliesTheNextSnapshot()
{
    ScriptedServer server;
    server.acceptWebSocket("/v3/host/socket");
    // Queued before start(), because the model fetches the events without another prompt from the
    // test. The keys here are snake_case, while the socket snapshot further down uses camelCase.
    server.enqueue("GET", "/v3/host/events",
                   ScriptedReply::json(200, R"({"events":[{"id":"e0","name":"Last week","status":"ended",
                       "audience_joining":false,"join_code":"WXYZ","join_url":"https://example.test/j/WXYZ"}]})"));
    server.enqueue("DELETE", "/v3/host/presenters/p1", ScriptedReply::json(200));

    TestClock clock;
    LineupSocketService sockets{server.url(), 60s, &clock};
    // Ends the model first and lets its tasks see that, also when a check fails half-way.
    struct Ending
    {
        // Declared after the server, clock and sockets, so it is destroyed before them. A failed
        // QVERIFY returns from the function, and this destructor still runs while everything the
        // model uses is alive.
        std::unique_ptr<LineupModel> model;
        ~Ending()
        {
            model.reset();
            QTest::qWait(20);
        }
    } ending;
    auto& model = ending.model;
    model = std::make_unique<LineupModel>(
        std::make_shared<LineupSocketAdapter>(sockets),
        std::make_shared<LineupAPIAdapter>(LineupAPIService(APIClient(server.url(), clock))), clock);
    model->start(QStringLiteral("host-token"));
    QVERIFY(server.waitForSockets(1));
    auto* first = server.sockets()[0];
    QVERIFY(first->handshake().headerLines.contains("Authorization: Bearer host-token"));

    // An empty lineup with no event is enough to make the model Live.
    first->sendText(R"({"type":"lineup.snapshot","presenters":[]})");
    QTRY_COMPARE(model->state(), LineupModel::State::Live);
    QVERIFY(first->waitForFrames(1));
    QCOMPARE(first->texts().first(), QByteArray(R"({"type":"heartbeat","stage":false})"));
    QTRY_COMPARE(model->events().size(), 1);
    QCOMPARE(model->events().first().joinCode, QStringLiteral("WXYZ"));

    first->abort();
    QTRY_COMPARE(model->state(), LineupModel::State::Reconnecting);
    // Pins the first back-off at exactly two virtual seconds: nothing is dialled at 1999 ms, and
    // one more millisecond brings the second socket. The real 100 ms wait gives a dial made too
    // early time to show up.
    clock.advance(1999ms);
    QTest::qWait(100);
    QCOMPARE(server.sockets().size(), 1);
    clock.advance(1ms);
    QVERIFY(server.waitForSockets(2));
    auto* second = server.sockets()[1];
    // An open socket alone does not end Reconnecting; the snapshot does.
    QCOMPARE(model->state(), LineupModel::State::Reconnecting);

    second->sendText(R"({"type":"lineup.snapshot","event":{"id":"e1","name":"Demo night","status":"live",
        "audienceJoining":true,"joinCode":"ABCD","joinUrl":"https://example.test/j/ABCD",
        "launchedAt":"2026-12-19T19:00:00.000Z"},
        "presenters":[{"id":"p1","name":"Ada","status":"ready","link":"https://example.test/p/p1"}]})");
    QTRY_COMPARE(model->presenters().size(), 1);
    QCOMPARE(model->state(), LineupModel::State::Live);
    QCOMPARE(model->event()->id, QStringLiteral("e1"));
    // The new connection's heartbeat, and the report of the launch the snapshot brought.
    QVERIFY(second->waitForFrames(2));

    model->removePresenter(QStringLiteral("p1"));
    // Gives null until the DELETE has arrived, so QTRY_VERIFY can keep asking while the event loop
    // runs.
    const auto deleted = [&]() -> const ScriptedRequest* {
        for (const auto& request : server.requests())
            if (request.method == "DELETE")
                return &request;
        return nullptr;
    };
    QTRY_VERIFY(deleted());
    QCOMPARE(deleted()->path(), QByteArray("/v3/host/presenters/p1"));
    QCOMPARE(deleted()->header("Authorization"), QByteArray("Bearer host-token"));

    // An invitation tells the service's refusal apart from any other failure.
    server.enqueue("POST", "/v3/host/presenters",
                   ScriptedReply::json(409, R"({"error":"already_in_lineup"})"));
    // Both invitations use the same method and path, so queue order decides: the first gets the
    // 409, the second this 500.
    server.enqueue("POST", "/v3/host/presenters", ScriptedReply::json(500));
    using Outcome = LineupModel::InviteOutcome;
    QCOMPARE(awaitTask(model->addPresenter(QStringLiteral("ada@example.test"))),
             std::optional<Outcome>(LineupModel::Refused{InviteRefusal::alreadyInLineup}));
    QCOMPARE(awaitTask(model->addPresenter(QStringLiteral("ada@example.test"))),
             std::optional<Outcome>(LineupModel::Failed{}));

    // Heartbeat and launch report are already among the frames, so the wait is relative to the
    // current count. The space after the comma in the signal shows that the text is sent as given,
    // not rebuilt from parsed JSON.
    const auto sentBefore = second->frames().size();
    model->sendSignal(QStringLiteral(R"({"type":"answer", "sdp":"v=0"})"));
    QVERIFY(second->waitForFrames(sentBefore + 1));
    QCOMPARE(second->texts().last(), QByteArray(R"({"type":"answer", "sdp":"v=0"})"));

    // Stopping closes with 1001, the WebSocket code for going away. The minute advanced afterwards
    // is far beyond the two-second back-off, so a redial still pending would appear as a third
    // socket.
    model->stop();
    QVERIFY(second->waitForDisconnected());
    const auto& frames = second->frames();
    QVERIFY(std::any_of(frames.begin(), frames.end(), [](const ScriptedFrame& frame) {
        return frame.opcode == ScriptedFrame::Close && frame.closeCode() == std::optional<quint16>(1001);
    }));
    clock.advance(60s);
    QTest::qWait(100);
    QCOMPARE(server.sockets().size(), 2);
}

QTEST_GUILESS_MAIN(TestLineupModelOverSocket)
#include "TestLineupModelOverSocket.moc"
