/*
 * Opens the WebSockets of guests, who hold a secret in the address instead of an account, and
 * checks who gets in, what the host sees of them and when they are cut off. One server, one host
 * and one running event serve all tests. A phone is paired over HTTP with claimPhone(), then
 * connected with openGuest(), and the host's next snapshot tells whether the server noticed. The
 * last test revokes the host's sign-in, so tests that use its token must stand before it.
 */
#include "ServerProcess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using Zadizo::Test::HostSocket;
using Zadizo::Test::ServerProcess;

// The sockets of presenters' pages and phones against the running program, judged by the host's snapshots.
class TestGuestSockets : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    // The host's token, set once in initTestCase() and used for every host call.
    QString m_ann;

    // Returns the socket whether or not it was accepted, so callers must check its state. The wait
    // sits in a lambda because the macro leaves with a plain return on failure, which a function
    // with a result cannot do.
    std::unique_ptr<QWebSocket> openGuest(const QString& path)
    {
        auto socket = std::make_unique<QWebSocket>();
        QUrl url = m_server.url(path);
        url.setScheme(QStringLiteral("ws"));
        // Both spies are set up before open(), so that no signal can be missed.
        QSignalSpy connected(socket.get(), &QWebSocket::connected);
        QSignalSpy failed(socket.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error));
        socket->open(url);
        // Either way the handshake settles: accepted, or refused.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(connected.count() + failed.count() > 0, 5000); }();
        return socket;
    }

    // A phone pairs with a fresh invitation and asks for the controls.
    ServerProcess::Reply claimPhone()
    {
        const QString invite =
            m_server.post("/v3/host/remote", {}, m_ann).json["url"].toString().section('/', -1);
        return m_server.post("/v3/remote/claim", {{"invite", invite}, {"label", "phone"}});
    }

    // With no phone in the snapshot this gives an empty object, whose "connected" reads as false.
    static QJsonObject firstRemote(const QJsonObject& snapshot)
    {
        return snapshot["remotes"].toArray()[0].toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.addHost("ann@example.org", "Ann Host", "correct horse"));
        QVERIFY(m_server.start({"--device-interval", "0"}));
        m_ann = m_server.signIn("ann@example.org", "correct horse");
        QCOMPARE(m_server.post("/v3/host/event/launch", {{"name", "Night"}, {"audienceJoining", true}}, m_ann)
                     .status,
                 200);
    }

    void unknownSecretsGetNoSocket_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("presenter link") << "/v3/presenter/socket/not-a-link";
        QTest::newRow("phone token") << "/v3/remote/socket/not-a-token";
        QTest::newRow("no secret") << "/v3/presenter/socket/";
        QTest::newRow("unknown kind") << "/v3/venue/socket/x";
    }
    void unknownSecretsGetNoSocket()
    {
        QFETCH(QString, path);
        const auto socket = openGuest(path);
        // openGuest() has already waited for the outcome, so a socket that is not connected now
        // was refused and is not merely slow.
        QVERIFY(socket->state() != QAbstractSocket::ConnectedState);
    }

    void phoneConnectedFollowsItsSocketAcrossARestart()
    {
        HostSocket host(m_server.url(), m_ann);
        QVERIFY(host.waitOpen());
        host.next("lineup.snapshot");
        const auto claim = claimPhone();
        QCOMPARE(claim.status, 200);
        // Claiming alone does not connect a phone: it is listed, but has no socket yet.
        QCOMPARE(firstRemote(host.next("lineup.snapshot"))["connected"].toBool(), false);

        auto phone = openGuest("/v3/remote/socket/" + claim.json["token"].toString());
        QCOMPARE(phone->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(firstRemote(host.next("lineup.snapshot"))["connected"].toBool(), true);

        // The program stops with the phone still attached; the phone is not connected to the next run.
        host.socket().close();
        QVERIFY(m_server.stop());
        QVERIFY(m_server.start());
        HostSocket again(m_server.url(), m_ann);
        QVERIFY(again.waitOpen());
        const QJsonObject remote = firstRemote(again.next("lineup.snapshot"));
        // The request for the controls outlives the restart, while "connected" has to start again
        // from false.
        QCOMPARE(remote["status"].toString(), QStringLiteral("asked"));
        QCOMPARE(remote["connected"].toBool(), false);
    }

    void revokeCutsOffTheHostAndItsPhonesAtOnce()
    {
        HostSocket host(m_server.url(), m_ann);
        QVERIFY(host.waitOpen());
        host.next("lineup.snapshot");
        const auto claim = claimPhone();
        const QString phoneToken = claim.json["token"].toString();
        // This server is a separate process on real time, so the end is taken from the machine's
        // clock, one hour ahead.
        const QString later = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODateWithMs);
        QCOMPARE(m_server
                     .post("/v3/host/remotes/" + claim.json["remote_id"].toString() + "/approve",
                           {{"endsBy", later}}, m_ann)
                     .status,
                 200);
        auto phone = openGuest("/v3/remote/socket/" + phoneToken);
        QCOMPARE(phone->state(), QAbstractSocket::ConnectedState);

        // The host's socket sends no heartbeat, and still both go within moments of the command.
        QCOMPARE(m_server.command({"host", "revoke", "ann@example.org"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(host.socket().state(), QAbstractSocket::UnconnectedState, 5000);
        // The close code shows that the server ended the connection on purpose; a dropped line
        // would not give it.
        QCOMPARE(host.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QTRY_COMPARE_WITH_TIMEOUT(phone->state(), QAbstractSocket::UnconnectedState, 5000);
        // The phone loses its token as well as its socket, so it cannot go on over HTTP.
        QCOMPARE(m_server.post("/v3/remote/show-join", {}, phoneToken).status, 401);
    }

    void cleanupTestCase() { QVERIFY(m_server.stop()); }
};

QTEST_GUILESS_MAIN(TestGuestSockets)
#include "TestGuestSockets.moc"
