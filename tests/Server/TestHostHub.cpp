#include "HostAccounts.h"
#include "HttpService.h"
#include "Lineup.h"
#include "Secrets.h"
#include "Sessions.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace Zadizo;

// Signalling between the venue page on the host socket and presenters' connections, inside one service.
class TestHostHub : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<HttpService> m_service;
    std::unique_ptr<Database> m_db; // a second connection, as the command line would have
    quint16 m_port = 0;

    struct Account
    {
        qint64 id = 0;
        QString token;
        QString presenter;
    };
    Account m_ann, m_bob;

    Account host(const QString& email)
    {
        HostAccounts accounts(*m_db);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        accounts.add(email, QStringLiteral("Host"), QStringLiteral("long enough"), now);
        Account a;
        a.id = accounts.byEmail(email)->id;
        a.token = Sessions(*m_db).issue(a.id, now);
        Lineup lineup(*m_db, QUrl(QStringLiteral("http://127.0.0.1")));
        lineup.launchNew(a.id, QStringLiteral("Night"), true, now);
        lineup.addPresenter(*accounts.byId(a.id), QStringLiteral("p@example.org"));
        const QJsonObject snapshot = QJsonDocument::fromJson(lineup.frame(a.id).text.toUtf8()).object();
        a.presenter = snapshot["presenters"].toArray()[0].toObject()["id"].toString();
        return a;
    }

    std::unique_ptr<QWebSocket> open(const QString& token, QStringList* frames)
    {
        auto socket = std::make_unique<QWebSocket>();
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, socket.get(),
                         [frames](const QString& t) { *frames << t; });
        QNetworkRequest req(QUrl(QStringLiteral("ws://127.0.0.1:%1/v3/host/socket").arg(m_port)));
        req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        socket->open(req);
        [&] { QTRY_COMPARE(socket->state(), QAbstractSocket::ConnectedState); }();
        [&] { QTRY_COMPARE(frames->size(), 2); }(); // ice, then the lineup
        return socket;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Secrets::init());
        const QString path = m_dir.filePath(QStringLiteral("db.sqlite"));
        QString error;
        m_db = Database::open(path, &error);
        QVERIFY2(m_db, qPrintable(error));
        ServerConfig config;
        config.port = 0;
        m_service = std::make_unique<HttpService>(config, Database::open(path, &error));
        m_port = m_service->start(&error);
        QVERIFY2(m_port != 0, qPrintable(error));
        m_ann = host(QStringLiteral("ann@example.org"));
        m_bob = host(QStringLiteral("bob@example.org"));
    }

    void signallingPassesUnchangedAndOnlyWithinTheHostsEvent()
    {
        QStringList toAnn, toAnnPresenter, toBobPresenter, toBob;
        m_service->hub().addPresenter(m_ann.presenter, [&](const QString& t) { toAnnPresenter << t; });
        m_service->hub().addPresenter(m_bob.presenter, [&](const QString& t) { toBobPresenter << t; });
        auto ann = open(m_ann.token, &toAnn);
        auto bob = open(m_bob.token, &toBob);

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
        m_service->hub().relayToHost(m_ann.id, offer);
        QTRY_COMPARE(toAnn.last(), offer);
        QVERIFY(toBobPresenter.isEmpty());
        QCOMPARE(toAnnPresenter.size(), 1);
        QCOMPARE(toBob.size(), 2);
        m_service->hub().removePresenter(m_ann.presenter);
        m_service->hub().removePresenter(m_bob.presenter);
    }

    void revokedSessionLosesItsSocketAtTheNextHeartbeat()
    {
        QStringList frames;
        auto ann = open(m_ann.token, &frames);
        Sessions(*m_db).revokeAll(m_ann.id, QDateTime::currentMSecsSinceEpoch());
        ann->sendTextMessage(QStringLiteral("{\"type\":\"heartbeat\",\"stage\":false}"));
        QTRY_COMPARE(ann->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(ann->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    }

    void cleanupTestCase()
    {
        m_service.reset();
        m_db.reset();
    }
};

QTEST_GUILESS_MAIN(TestHostHub)
#include "TestHostHub.moc"
