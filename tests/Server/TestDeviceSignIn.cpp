/*
 * Plays the parts of device, browser and operator against a running server, and checks the sign-in
 * from the first code to a revoked token. newCode() starts a sign-in, decide() answers it as the
 * browser page would, and poll() asks for the token as the device does. Most tests share one
 * server with two hosts; those that need another interval or expiry start their own. Because the
 * server limits how often a code may be polled, the tests wait out the interval before a poll
 * whose real answer they want to see.
 */
#include "ServerProcess.h"

#include <QJsonDocument>

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

using Zadizo::Test::HostSocket;
using Zadizo::Test::ServerProcess;

namespace {
// The grant type that the OAuth device flow defines; the token endpoint refuses other values with
// unsupported_grant_type.
const QString kGrant = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");
const QString kClient = QStringLiteral("zadizo-menubar");
} // namespace

// Device sign-in against the running program: code, browser decision, polling, and what a token then opens.
class TestDeviceSignIn : public QObject
{
    Q_OBJECT

    ServerProcess m_server;

    QJsonObject newCode() { return newCode(m_server); }
    static QJsonObject newCode(ServerProcess& server)
    {
        // A failed request gives an empty object, so the caller's checks on its fields fail
        // instead of working with half a reply.
        const auto r = server.post("/api/auth/device/code", {{"client_id", kClient}});
        return r.status == 200 ? r.json : QJsonObject();
    }
    ServerProcess::Reply poll(const QJsonObject& code) { return poll(m_server, code); }
    static ServerProcess::Reply poll(ServerProcess& server, const QJsonObject& code)
    {
        return server.post("/api/auth/device/token", {{"grant_type", kGrant},
                                                      {"device_code", code["device_code"].toString()},
                                                      {"client_id", kClient}});
    }

private Q_SLOTS:
    // Both hosts are added before the server starts, and every test on m_server shares them.
    void initTestCase()
    {
        QVERIFY(m_server.addHost("ann@example.org", "Ann Host", "correct horse"));
        QVERIFY(m_server.addHost("bob@example.org", "Bob Host", "battery staple"));
        // Codes outlive a slow machine here: the slow password hashing must not expire them mid-test.
        QVERIFY(m_server.start({"--device-interval", "1", "--device-expiry", "120"}));
    }

    // Follows one code through its whole life. The steps build on each other: pending, approved,
    // token used, code spent, access off and on, token revoked.
    void approvedCodeGrantsOneTokenThatOpensTheService()
    {
        const QJsonObject code = newCode();
        QVERIFY(!code["device_code"].toString().isEmpty());
        QCOMPARE(code["interval"].toInt(), 1);
        QCOMPARE(code["expires_in"].toInt(), 120);
        const QUrl page(code["verification_uri_complete"].toString());
        QCOMPARE(page.path(), QStringLiteral("/device"));
        // The address carries the user code, which goes to no other site.
        QCOMPARE(m_server.request("GET", "/device?" + page.query()).header("Referrer-Policy"),
                 QByteArray("no-referrer"));
        QCOMPARE(QUrlQuery(page).queryItemValue("code"), code["user_code"].toString());

        // Matches the interval of 1 second. An earlier poll would be answered with slow_down and
        // hide the pending state.
        QTest::qWait(1000);
        auto r = poll(code);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json["error"].toString(), QStringLiteral("authorization_pending"));

        // The user may type the code in lower case and without the dash.
        const QString typed = code["user_code"].toString().toLower().remove('-');
        // The address is in capitals although it was added in lower case, so this also checks that
        // sign-in ignores its case.
        r = m_server.decide(typed, "ANN@example.org", "correct horse", "approve");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["name"].toString(), QStringLiteral("Ann Host"));

        // The interval runs again from the last poll, so each further poll needs its own wait.
        QTest::qWait(1000);
        r = poll(code);
        QCOMPARE(r.status, 200);
        const QString token = r.json["access_token"].toString();
        // Each character carries 6 bits: 42 characters hold 252 of the 256 bits and the 43rd holds
        // the last 4, with no padding.
        QCOMPARE(token.size(), 43); // 256 bits, base64url

        r = m_server.request("GET", "/v3/me", {}, token);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["user"].toObject()["email"].toString(), QStringLiteral("ann@example.org"));
        QCOMPARE(r.json["user"].toObject()["name"].toString(), QStringLiteral("Ann Host"));
        QCOMPARE(r.json["access"], QJsonValue(true));

        // The code is spent once it has given its token.
        QTest::qWait(1000);
        // A spent code gets the same error as one that never existed; see the "unknown device
        // code" row below.
        QCOMPARE(poll(code).json["error"].toString(), QStringLiteral("invalid_grant"));

        // Access off keeps the account signed in but closes the host calls and the socket.
        QCOMPARE(m_server.command({"host", "access", "ann@example.org", "off"}), 0);
        QCOMPARE(m_server.request("GET", "/v3/me", {}, token).json["access"], QJsonValue(false));
        QCOMPARE(m_server.request("GET", "/v3/host/events", {}, token).status, 403);
        // The same token works again without a new sign-in, so switching access off must not
        // delete it.
        QCOMPARE(m_server.command({"host", "access", "ann@example.org", "on"}), 0);
        QCOMPARE(m_server.request("GET", "/v3/host/events", {}, token).status, 200);

        // Revoking from the command line signs every device out at once.
        QCOMPARE(m_server.command({"host", "revoke", "ann@example.org"}), 0);
        // 401 here, against 403 above: after a revoke the token itself is unknown, while access
        // off only forbids the host calls.
        QCOMPARE(m_server.request("GET", "/v3/me", {}, token).status, 401);
    }

    void unknownTokenIsRefusedEverywhere()
    {
        const QString bad = QStringLiteral("not-a-token");
        // The token is checked before the path's own data: presenter "x" does not exist, and still
        // the answer is 401 and not 404.
        for (const auto& [method, path] :
             QList<QPair<QByteArray, QString>>{{"GET", "/v3/me"},
                                               {"GET", "/v3/host/events"},
                                               {"POST", "/v3/host/event/end"},
                                               {"DELETE", "/v3/host/presenters/x"}}) {
            const auto r = m_server.request(method, path, {}, bad);
            QVERIFY2(r.status == 401, qPrintable(path));
            QCOMPARE(r.json["error"].toString(), QStringLiteral("unauthorized"));
        }
        QCOMPARE(m_server.request("GET", "/v3/me").status, 401);
        HostSocket socket(m_server.url(), bad);
        QVERIFY(!socket.waitOpen());
    }

    void pollingTooFastIsSlowedDown()
    {
        // A long interval, so that even a slow machine polls too early.
        ServerProcess slow;
        // No host is added, because this test polls an undecided code and never signs in.
        QVERIFY(slow.start({"--device-interval", "20"}));
        const QJsonObject code = newCode(slow);
        auto r = poll(slow, code);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json["error"].toString(), QStringLiteral("slow_down"));
        // From then on the wait is 5 seconds longer, counted from this poll.
        QTest::qWait(1100);
        // The wait is now 20 + 5 = 25 seconds and only about 1.1 have passed, so the poll is again
        // too early.
        QCOMPARE(poll(slow, code).json["error"].toString(), QStringLiteral("slow_down"));
    }

    void deniedAndExpiredCodes()
    {
        const QJsonObject denied = newCode();
        // Denying takes no email or password; only approval has to show who is deciding.
        QCOMPARE(m_server.decide(denied["user_code"].toString(), {}, {}, "deny").json["result"].toString(),
                 QStringLiteral("denied"));
        QTest::qWait(1000);
        QCOMPARE(poll(denied).json["error"].toString(), QStringLiteral("access_denied"));
        // A decided code cannot be approved afterwards.
        QCOMPARE(
            m_server.decide(denied["user_code"].toString(), "ann@example.org", "correct horse", "approve")
                .json["error"]
                .toString(),
            QStringLiteral("already_decided"));

        ServerProcess shortLived;
        // The host must exist here with the right password, so that the approval below fails for
        // the expired code and not for the login.
        QVERIFY(shortLived.addHost("ann@example.org", "Ann Host", "correct horse"));
        QVERIFY(shortLived.start({"--device-interval", "1", "--device-expiry", "2"}));
        const QJsonObject expired = newCode(shortLived);
        // 2.1 seconds is past both the expiry of 2 and the interval of 1, so the poll is answered
        // with expired_token and not slow_down.
        QTest::qWait(2100);
        QCOMPARE(poll(shortLived, expired).json["error"].toString(), QStringLiteral("expired_token"));
        QCOMPARE(
            shortLived.decide(expired["user_code"].toString(), "ann@example.org", "correct horse", "approve")
                .json["error"]
                .toString(),
            QStringLiteral("expired_code"));
    }

    void badRequestsAreRefusedWithTheirReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("not json") << "/api/auth/device/code" << QByteArray("{client_id") << "invalid_request";
        QTest::newRow("other client")
            << "/api/auth/device/code" << QByteArray(R"({"client_id":"x"})") << "invalid_client";
        // The device code "a" is unknown as well, so this row also fixes the order of the checks:
        // the grant type is judged before the code.
        QTest::newRow("other grant")
            << "/api/auth/device/token"
            << QByteArray(R"({"grant_type":"password","device_code":"a","client_id":"zadizo-menubar"})")
            << "unsupported_grant_type";
        // Grant type and client are right here, which leaves the device code as the only reason to
        // refuse.
        QTest::newRow("unknown device code")
            << "/api/auth/device/token"
            << QByteArray(
                   R"({"grant_type":"urn:ietf:params:oauth:grant-type:device_code","device_code":"a","client_id":"zadizo-menubar"})")
            << "invalid_grant";
    }
    void badRequestsAreRefusedWithTheirReason()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const auto r = m_server.request("POST", path, body);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json["error"].toString(), error);
    }

    void approvalIsGuardedAgainstForgeryAndGuessing()
    {
        const QJsonObject code = newCode();
        const QString userCode = code["user_code"].toString();
        // The login is right and the code is open, so the two 403 answers below can come only from
        // how the request is sent, not from what it says.
        const QByteArray body = QJsonDocument(QJsonObject{{"userCode", userCode},
                                                          {"email", "bob@example.org"},
                                                          {"password", "battery staple"},
                                                          {"decision", "approve"}})
                                    .toJson();
        // Another site can neither read the page's token nor send our origin.
        QCOMPARE(m_server.request("POST", "/device/decide", body).status, 403);
        // Header and cookie carry the same made-up value, so a check that only compared the two
        // with each other would let this request through.
        QCOMPARE(m_server
                     .request("POST", "/device/decide", body, {},
                              {{"X-Zadizo-CSRF", "guess"},
                               {"Cookie", "zadizo_csrf=guess"},
                               {"Origin", "http://evil.example"}})
                     .status,
                 403);
        // The login is right but the code was not issued, which gives 404 and not a login error.
        QCOMPARE(m_server.decide("BBBB-BBBB", "bob@example.org", "battery staple", "approve").status, 404);

        // Five wrong passwords still get the plain login error; the sixth try, though correct,
        // meets the limit. Bob is used in no other test of this class, so earlier sign-ins do not
        // count against him.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(
                m_server.decide(userCode, "bob@example.org", "wrong", "approve").json["error"].toString(),
                QStringLiteral("invalid_login"));
        // Past the limit even the right password waits, and the code stays undecided.
        const auto limited = m_server.decide(userCode, "bob@example.org", "battery staple", "approve");
        QCOMPARE(limited.status, 429);
        QCOMPARE(limited.json["error"].toString(), QStringLiteral("too_many_attempts"));
        QTest::qWait(1000);
        // Still pending: neither the wrong tries nor the limited one has approved or denied the
        // code.
        QCOMPARE(poll(code).json["error"].toString(), QStringLiteral("authorization_pending"));
    }

    void cleanupTestCase() { QVERIFY(m_server.stop()); }
};

QTEST_GUILESS_MAIN(TestDeviceSignIn)
#include "TestDeviceSignIn.moc"
