#include "InProcessService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebSocket>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

// The host sockets inside one service on a virtual clock: signalling between the venue page and presenters'
// connections, what a revoked session still gets, and a command whose write fails.
class TestHostHub : public QObject
{
    Q_OBJECT

    InProcessService m_service;

    struct Host
    {
        InProcessService::Account account;
        QString presenter;
        QString joinCode;
    };
    Host m_ann, m_bob;

    Host host(const QString& email)
    {
        Host h;
        h.account = m_service.addHost(email);
        HttpClient& http = m_service.http();
        http.post("/v3/host/event/launch", {{"name", "Night"}, {"audienceJoining", true}}, h.account.token);
        http.post("/v3/host/presenters", {{"email", "p@example.org"}}, h.account.token);
        const QJsonObject s =
            QJsonDocument::fromJson(m_service.service().lineup().frame(h.account.id).text.toUtf8()).object();
        h.presenter = s["presenters"].toArray()[0].toObject()["id"].toString();
        h.joinCode = s["event"].toObject()["joinCode"].toString();
        return h;
    }

    std::unique_ptr<QWebSocket> open(const QString& token, QStringList* frames)
    {
        auto socket = std::make_unique<QWebSocket>();
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, socket.get(),
                         [frames](const QString& t) { *frames << t; });
        QUrl url = m_service.url();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/v3/host/socket"));
        QNetworkRequest req(url);
        req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        socket->open(req);
        [&] { QTRY_COMPARE(socket->state(), QAbstractSocket::ConnectedState); }();
        [&] { QTRY_COMPARE(frames->size(), 1); }(); // the lineup
        return socket;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        m_ann = host(QStringLiteral("ann@example.org"));
        m_bob = host(QStringLiteral("bob@example.org"));
    }

    void signallingPassesUnchangedAndOnlyWithinTheHostsEvent()
    {
        HostHub& hub = m_service.service().hub();
        QStringList toAnn, toAnnPresenter, toBobPresenter, toBob;
        hub.addPresenter(m_ann.presenter, [&](const QString& t) { toAnnPresenter << t; });
        hub.addPresenter(m_bob.presenter, [&](const QString& t) { toBobPresenter << t; });
        auto ann = open(m_ann.account.token, &toAnn);
        auto bob = open(m_bob.account.token, &toBob);

        // Key order and spacing are the page's own and must survive.
        const QString answer =
            QStringLiteral("{ \"sdp\": \"v=0\",\"type\":\"answer\", \"presenterId\":\"%1\"}")
                .arg(m_ann.presenter);
        ann->sendTextMessage(answer);
        QTRY_COMPARE(toAnnPresenter, QStringList{answer});

        // Ann's socket cannot reach Bob's presenter, and a frame naming nobody goes nowhere.
        ann->sendTextMessage(
            QStringLiteral("{\"type\":\"candidate\",\"presenterId\":\"%1\"}").arg(m_bob.presenter));
        ann->sendTextMessage(QStringLiteral("{\"type\":\"candidate\",\"presenterId\":\"nobody\"}"));
        const QString offer =
            QStringLiteral("{\"type\":\"offer\",\"presenterId\":\"%1\",\"sdp\":\"x\"}").arg(m_ann.presenter);
        hub.relayToHost(m_ann.account.id, offer);
        QTRY_COMPARE(toAnn.last(), offer);
        // The ICE servers come just before the first signalling of a socket, and once.
        const auto types = [](const QStringList& frames) {
            QStringList t;
            for (const QString& f : frames)
                t << QJsonDocument::fromJson(f.toUtf8()).object().value("type").toString();
            return t;
        };
        QCOMPARE(types(toAnn).mid(types(toAnn).indexOf("ice")), QStringList({"ice", "offer"}));
        hub.relayToHost(m_ann.account.id, offer);
        QTRY_COMPARE(types(toAnn).count("offer"), 2);
        QCOMPARE(types(toAnn).count("ice"), 1);
        QVERIFY(toBobPresenter.isEmpty());
        QCOMPARE(toAnnPresenter.size(), 1);
        QCOMPARE(types(toBob), QStringList{"lineup.snapshot"});
        hub.removePresenter(m_ann.presenter);
        hub.removePresenter(m_bob.presenter);
    }

    void revokedSessionIsCutOff_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("it beats") << "heartbeat";
        QTest::newRow("it relays an answer") << "answer";
        QTest::newRow("its lineup changes") << "change";
        QTest::newRow("it stays silent") << "silence";
    }
    void revokedSessionIsCutOff()
    {
        QFETCH(QString, next);
        HostHub& hub = m_service.service().hub();
        QStringList toPresenter;
        hub.addPresenter(m_ann.presenter, [&](const QString& t) { toPresenter << t; });
        const QString token = Sessions(m_service.store()).issue(m_ann.account.id, 0);
        QStringList frames;
        auto ann = open(token, &frames);
        Sessions(m_service.store()).revokeAll(m_ann.account.id, 0);

        if (next == QLatin1String("heartbeat"))
            ann->sendTextMessage(QStringLiteral("{\"type\":\"heartbeat\",\"stage\":false}"));
        else if (next == QLatin1String("answer"))
            ann->sendTextMessage(
                QStringLiteral("{\"type\":\"answer\",\"presenterId\":\"%1\"}").arg(m_ann.presenter));
        else if (next == QLatin1String("change"))
            QCOMPARE(m_service.http().post("/v3/join/" + m_ann.joinCode + "/ask", {{"name", "Eve"}}).status,
                     200);
        else
            m_service.advance(1s);
        QTRY_COMPARE(ann->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(ann->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        // Neither the lineup, with the presenters' addresses and links, nor an answer got through.
        QCOMPARE(frames.size(), 1);
        QVERIFY(toPresenter.isEmpty());
        hub.removePresenter(m_ann.presenter);
        m_ann.account.token = Sessions(m_service.store()).issue(m_ann.account.id, 0);
    }

    void failedWriteFailsTheWholeCommand()
    {
        QStringList frames;
        auto bob = open(m_bob.account.token, &frames);
        HttpClient& http = m_service.http();
        const QString request =
            http.post("/v3/join/" + m_bob.joinCode + "/ask", {{"name", "Fay"}}).json["request_id"].toString();
        QTRY_COMPARE(frames.size(), 2);

        // Admitting writes the request and then the presenter; the second write fails.
        Database& store = m_service.store();
        store.run(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON presenters BEGIN SELECT RAISE(ABORT, "
                           "'refused'); END"));
        QVERIFY(store.ok());
        QCOMPARE(http.post("/v3/host/requests/" + request + "/admit", {}, m_bob.account.token).status, 500);
        QSqlQuery q = store.run(QStringLiteral("SELECT state FROM requests WHERE id = ?"), {request});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("open"));
        q.finish();
        QTest::qWait(100);
        QCOMPARE(frames.size(), 2);

        // Nothing of the failed command lingers in the service's copy of the lineup either.
        store.run(QStringLiteral("DROP TRIGGER refuse"));
        QCOMPARE(http.post("/v3/host/requests/" + request + "/admit", {}, m_bob.account.token).status, 200);
        QTRY_COMPARE(frames.size(), 3);
        const QJsonObject s = QJsonDocument::fromJson(frames.last().toUtf8()).object();
        QVERIFY(s["requests"].toArray().isEmpty());
        QCOMPARE(s["presenters"].toArray().last().toObject()["name"].toString(), QStringLiteral("Fay"));
    }
};

QTEST_GUILESS_MAIN(TestHostHub)
#include "TestHostHub.moc"
