/*
 * Starts one service process, signs a host in and launches an event, then checks how the service
 * answers HTTP as it arrives on the wire. Requests whose framing or header spelling matters go out
 * as hand-written bytes over a plain socket; the rest go through the helpers of ServerProcess. The
 * host's token and the event's join code, fetched once in initTestCase, fill the placeholders in
 * the test rows. All tests share this process and what it has counted and stored, and the last
 * test expects exact totals, so an added test that leaves a request in the lineup or uses up a
 * limit can break it.
 */
#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

using Zadizo::Test::HostSocket;
using Zadizo::Test::ServerProcess;

// What the service makes of requests as a proxy in front, a script or a flood would send them.
class TestServiceProtocol : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    QString m_ann;
    QString m_joinCode;

    // A failed connect yields an empty reply with closed still false; since each row expects a
    // non-empty status line, that case fails the test rather than passing as a kept-alive
    // connection.
    struct Raw
    {
        QByteArray reply;
        bool closed = false;
    };
    // Sends bytes as they stand and reads until the service closes or 1.5 s pass without it.
    Raw raw(const QByteArray& request)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_server.url().port());
        if (!s.waitForConnected(5000))
            return {};
        s.write(request);
        Raw out;
        QDeadlineTimer deadline(1500);
        // A connection that stays open costs the full 1.5 s, because only a close or the deadline
        // ends the loop. The 50 ms slices let the loop notice either one soon.
        while (!deadline.hasExpired() && s.state() == QAbstractSocket::ConnectedState) {
            s.waitForReadyRead(50);
            out.reply += s.readAll();
        }
        // Bytes that came in together with the close may still be buffered once the state has
        // changed, so they are read before the reply is judged.
        out.reply += s.readAll();
        out.closed = s.state() != QAbstractSocket::ConnectedState;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.addHost("ann@example.org", "Ann Host", "correct horse"));
        QVERIFY(m_server.start({"--device-interval", "0"}));
        m_ann = m_server.signIn("ann@example.org", "correct horse");
        QVERIFY(!m_ann.isEmpty());
        const auto launched =
            m_server.post("/v3/host/event/launch", {{"name", "Night"}, {"audienceJoining", true}}, m_ann);
        QCOMPARE(launched.status, 200);
        HostSocket socket(m_server.url(), m_ann);
        QVERIFY(socket.waitOpen());
        // The code is taken from the snapshot sent over the host's socket, so the setup also
        // proves that the launched event reaches that socket.
        m_joinCode = socket.next("lineup.snapshot")["event"].toObject()["joinCode"].toString();
    }

    void rawRequestsAreAnsweredAsHttpWants_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("closed");
        // The header block is left open here and in the next constant: each row adds its own last
        // header, if it has one, and the blank line that ends the block.
        const QByteArray version = "GET /v3/native/version?platform=mac HTTP/1.1\r\nHost: x\r\n";
        const QByteArray socket = "GET /v3/host/socket HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                                  "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                  "Authorization: Bearer @TOKEN@\r\n";
        // Both framings describe the same five bytes, "0\r\n\r\n", so neither is wrong taken
        // alone. The request must still be refused and the connection closed, since two readers
        // could disagree on where such a body ends.
        QTest::newRow("length and chunks both")
            << QByteArray("POST /v3/join/@CODE@/ask HTTP/1.1\r\nHost: x\r\n"
                          "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"
                          "\r\n0\r\n\r\n")
            << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("connection close") << version + "Connection: close\r\n\r\n"
                                          << QByteArray("HTTP/1.1 200") << true;
        QTest::newRow("kept alive") << version + "\r\n" << QByteArray("HTTP/1.1 200") << false;
        QTest::newRow("socket without a key") << socket + "\r\n" << QByteArray("HTTP/1.1 400") << true;
        // A WebSocket key is the base64 form of 16 bytes. These eight characters with one padding
        // sign carry five, while the 24 characters of the next row carry 16 and get the upgrade.
        QTest::newRow("socket with a short key") << socket + "Sec-WebSocket-Key: c2hvcnQ=\r\n\r\n"
                                                 << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("socket with a key") << socket + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n"
                                           << QByteArray("HTTP/1.1 101") << false;
        // HTTP header names and authentication schemes ignore case, so this spelling has to sign
        // the host in just as the usual one does.
        QTest::newRow("bearer in lower case")
            << QByteArray("GET /v3/me HTTP/1.1\r\nHost: x\r\nauthorization: bearer @TOKEN@\r\n\r\n")
            << QByteArray("HTTP/1.1 200") << false;
    }
    void rawRequestsAreAnsweredAsHttpWants()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QFETCH(bool, closed);
        // The placeholders stand in the request line and headers, not in a body, so filling them
        // in leaves the Content-Length of 5 correct.
        request.replace("@TOKEN@", m_ann.toUtf8()).replace("@CODE@", m_joinCode.toUtf8());
        const Raw r = raw(request);
        QVERIFY2(r.reply.startsWith(status), r.reply.constData());
        QCOMPARE(r.closed, closed);
    }

    void controlCharactersAreRefusedInGuestsTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // QStringLiteral takes its length from the literal itself and so keeps the NUL. Built from
        // a plain char pointer, the string would end at "Eve" and the row would test nothing.
        QTest::newRow("a name with a NUL") << "/v3/join/@CODE@/ask"
                                           << "name" << QStringLiteral("Eve\u0000");
        QTest::newRow("a name with an escape") << "/v3/join/@CODE@/ask"
                                               << "name" << QStringLiteral("\u001b[2JEve");
        QTest::newRow("a label with DEL") << "/v3/remote/claim"
                                          << "label" << QStringLiteral("phone\u007f");
    }
    void controlCharactersAreRefusedInGuestsTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // The invite is the last path segment of the returned URL. Each row asks for a new one, so
        // a refused claim can be put down to its label.
        const QString invite =
            m_server.post("/v3/host/remote", {}, m_ann).json["url"].toString().section('/', -1);
        // From an address of its own, so that these count against nobody else's limit.
        const QJsonObject body{{field, value}, {"invite", invite}};
        // QJsonDocument escapes characters below 0x20, so the body remains valid JSON and the 400
        // concerns the text, not the syntax. The reply must also name the offending field.
        const auto r = m_server.request("POST", path.replace("@CODE@", m_joinCode),
                                        QJsonDocument(body).toJson(), {}, {{"X-Forwarded-For", "192.0.2.1"}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json["field"].toString(), field);
    }

    void guestsPostsArePacedPerAddress()
    {
        // A flood of asks from one address stops short of filling the host's list.
        const QString ask = "/v3/join/" + m_joinCode + "/ask";
        QList<int> statuses;
        QByteArray retryAfter;
        for (int i = 0; i < 30; ++i) {
            const auto r = m_server.post(ask, {{"name", QStringLiteral("Guest %1").arg(i)}});
            statuses << r.status;
            if (r.status == 429)
                retryAfter = r.header("Retry-After");
        }
        QCOMPARE(statuses.count(200), 20);
        QCOMPARE(statuses.count(429), 10);
        // Together with the two counts this fixes the order: asks 0 to 19 pass and 20 to 29 are
        // refused, with no other status between them.
        QVERIFY(statuses.indexOf(429) == 20);
        // A missing or non-numeric header turns into 0 and fails the lower bound.
        QVERIFY2(retryAfter.toInt() >= 1 && retryAfter.toInt() <= 60, retryAfter.constData());
        // Others behind the same proxy are counted by the address it saw.
        QCOMPARE(m_server
                     .request("POST", ask, R"({"name":"Neighbour"})", {},
                              {{"X-Forwarded-For", "198.51.100.4, 203.0.113.9"}})
                     .status,
                 200);
        HostSocket socket(m_server.url(), m_ann);
        QVERIFY(socket.waitOpen());
        // The 20 accepted asks and the neighbour's make 21, so neither the ten refused asks nor
        // the faulty ones of the earlier tests may have left an entry.
        QCOMPARE(socket.next("lineup.snapshot")["requests"].toArray().size(), 21);

        // A phone's presses have a limit of their own, far above what a hand does.
        int pressed = 0;
        // The break skips the increment, so pressed counts the presses before the first 429: 60
        // means that the 61st was refused. The token belongs to no phone, so presses are limited
        // even when they come with an unknown token.
        for (; pressed < 100; ++pressed) {
            if (m_server.post("/v3/remote/next", {}, QStringLiteral("not-a-phone")).status == 429)
                break;
        }
        QCOMPARE(pressed, 60);
    }
};

QTEST_GUILESS_MAIN(TestServiceProtocol)
#include "TestServiceProtocol.moc"
