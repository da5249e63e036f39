#include "PostgresCluster.h"
#include "ServerProcess.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>

using Zadizo::Test::HostSocket;
using Zadizo::Test::PostgresCluster;
using Zadizo::Test::ServerProcess;

namespace {
// Another instance's changes arrive as one snapshot or several; takes snapshots until one shows `done`.
template<typename Done> QJsonObject until(HostSocket& socket, Done done)
{
    for (QJsonObject s = socket.next("lineup.snapshot"); !s.isEmpty(); s = socket.next("lineup.snapshot")) {
        if (done(s))
            return s;
    }
    return {};
}

QStringList names(const QJsonArray& items)
{
    QStringList out;
    for (const QJsonValue item : items)
        out << item[QLatin1String("name")].toString();
    return out;
}

qint64 ms(const QJsonValue& v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
}
} // namespace

// Two instances of the service on one PostgreSQL database, as behind one address.
class TestPostgresStore : public QObject
{
    Q_OBJECT

    PostgresCluster m_cluster;
    ServerProcess m_a;
    ServerProcess m_b;
    QString m_ann;

    // Sends a host call; answers its HTTP status.
    int call(ServerProcess& server, const QByteArray& method, const QString& path,
             const QJsonObject& body = {})
    {
        const auto r =
            server.request(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(), m_ann);
        return r.status;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = PostgresCluster::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QString error;
        QVERIFY2(m_cluster.start(&error), qPrintable(error));
        m_a.setDatabase(m_cluster.url());
        m_b.setDatabase(m_cluster.url());
        QVERIFY(m_a.start());
        QVERIFY(m_b.start());
        QVERIFY(m_a.addHost("Ann@Example.org", "Ann Host", "correct horse"));
        // Addresses match without regard to case, as in the SQLite store.
        QVERIFY(!m_b.addHost("ann@example.org", "Other Ann", "correct horse"));
        m_ann = m_b.signIn("ann@example.ORG", "correct horse");
        QVERIFY(!m_ann.isEmpty());
    }

    void changesOnOneInstanceReachSocketsOnTheOther()
    {
        HostSocket socket(m_a.url(), m_ann);
        QVERIFY(socket.waitOpen());
        QVERIFY(socket.next("lineup.snapshot")["event"].isNull());

        QCOMPARE(
            call(m_b, "POST", "/v3/host/event/launch", {{"name", "Friday demos"}, {"audienceJoining", true}}),
            200);
        QJsonObject s = until(socket, [](const QJsonObject& s) { return s["event"].isObject(); });
        const QJsonObject event = s["event"].toObject();
        QCOMPARE(event["name"].toString(), QStringLiteral("Friday demos"));

        QCOMPARE(call(m_b, "POST", "/v3/host/presenters", {{"email", "dan@example.org"}}), 200);
        QVERIFY(!until(socket, [](const QJsonObject& s) {
                     return s["presenters"].toArray().size() == 1;
                 }).isEmpty());

        // Guests' requests keep the order they came in, and reach the host from the other instance.
        for (const char* name : {"Eve", "Fay", "Gus"})
            QCOMPARE(m_b.post("/v3/join/" + event["joinCode"].toString() + "/ask", {{"name", name}}).status,
                     200);
        s = until(socket, [](const QJsonObject& s) { return s["requests"].toArray().size() == 3; });
        QCOMPARE(names(s["requests"].toArray()), (QStringList{"Eve", "Fay", "Gus"}));
        // An instance acts on what another one changed a moment ago, heard of or not.
        const QString hal = m_b.post("/v3/join/" + event["joinCode"].toString() + "/ask", {{"name", "Hal"}})
                                .json["request_id"]
                                .toString();
        QCOMPARE(call(m_a, "POST", "/v3/host/requests/" + hal + "/dismiss"), 200);
        s = until(socket, [](const QJsonObject& s) { return s["dismissed"].toArray().size() == 1; });
        QCOMPARE(names(s["requests"].toArray()), (QStringList{"Eve", "Fay", "Gus"}));

        // A phone's end time past the cap stops at the cap.
        auto r = m_b.post("/v3/host/remote", {}, m_ann);
        QCOMPARE(r.status, 200);
        r = m_b.post("/v3/remote/claim",
                     {{"invite", r.json["url"].toString().section('/', -1)}, {"label", "Phone"}});
        QCOMPARE(r.status, 200);
        s = until(socket, [](const QJsonObject& s) { return !s["remotes"].toArray().isEmpty(); });
        QVERIFY(!s.isEmpty());
        const QString remote = s["remotes"].toArray()[0].toObject()["id"].toString();
        const QString pastCap = QDateTime::fromMSecsSinceEpoch(ms(event["capAt"]) + 3600 * 1000, Qt::UTC)
                                    .toString(Qt::ISODateWithMs);
        QCOMPARE(call(m_b, "POST", "/v3/host/remotes/" + remote + "/approve", {{"endsBy", pastCap}}), 200);
        s = until(socket, [](const QJsonObject& s) {
            return s["remotes"].toArray()[0].toObject()["status"].toString() == QLatin1String("approved");
        });
        QCOMPARE(s["event"].toObject()["endsBy"], event["capAt"]);
        QVERIFY(socket.quiet("lineup.snapshot", 500));

        // Changes made on the socket's own instance still arrive once.
        QCOMPARE(call(m_a, "POST", "/v3/host/event/extend", {{"minutes", 30}}), 409);
        QCOMPARE(call(m_a, "POST", "/v3/host/remotes/" + remote + "/remove"), 200);
        QVERIFY(socket.next("lineup.snapshot")["remotes"].toArray().isEmpty());
        QVERIFY(socket.quiet("lineup.snapshot"));
    }

    void restartKeepsTheEvent()
    {
        QVERIFY(m_a.stop());
        QVERIFY(m_b.stop());
        QVERIFY(m_b.start());
        HostSocket socket(m_b.url(), m_ann);
        QVERIFY(socket.waitOpen());
        const QJsonObject s = socket.next("lineup.snapshot");
        QCOMPARE(s["event"].toObject()["name"].toString(), QStringLiteral("Friday demos"));
        QCOMPARE(s["presenters"].toArray().size(), 1);
        QCOMPARE(s["requests"].toArray().size(), 3);
    }

    void lostDatabaseIsFoundAgain()
    {
        QVERIFY(m_a.start());
        HostSocket socket(m_a.url(), m_ann);
        QVERIFY(socket.waitOpen());
        socket.next("lineup.snapshot");
        // Until the connection is back a call fails as unavailable, never as anything the app would act on;
        // then it works, and the other instance hears of it.
        const auto worksAgain = [&](const QString& email) {
            QList<int> failed;
            QDeadlineTimer deadline(20000);
            int status = 0;
            while ((status = call(m_b, "POST", "/v3/host/presenters", {{"email", email}})) != 200 &&
                   !deadline.hasExpired()) {
                failed << status;
                QTest::qWait(100);
            }
            QCOMPARE(status, 200);
            QCOMPARE(failed, QList<int>(failed.size(), 503));
            QVERIFY(!until(socket, [&](const QJsonObject& s) {
                         return QJsonDocument(s["presenters"].toArray()).toJson().contains(email.toUtf8());
                     }).isEmpty());
        };

        // The server drops every connection, as when it restarts or the network between fails.
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "admin");
            const QUrlQuery where(QUrl(m_cluster.url()));
            admin.setHostName(where.queryItemValue("host"));
            admin.setUserName(where.queryItemValue("user"));
            admin.setDatabaseName("postgres");
            QVERIFY(admin.open());
            QSqlQuery kill(admin);
            QVERIFY(kill.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                              "pg_backend_pid() AND datname = 'postgres'"));
            admin.close();
        }
        QSqlDatabase::removeDatabase("admin");
        worksAgain(QStringLiteral("eve@example.org"));

        // While the server is down every call is answered at once.
        QVERIFY(m_cluster.stop());
        QElapsedTimer waited;
        waited.start();
        const auto down = m_b.request("GET", "/v3/host/events", {}, m_ann);
        QCOMPARE(down.status, 503);
        QCOMPARE(down.header("Retry-After"), QByteArray("1"));
        QVERIFY(waited.elapsed() < 5000);
        QString error;
        QVERIFY2(m_cluster.start(&error), qPrintable(error));
        worksAgain(QStringLiteral("fay@example.org"));
    }

    void badAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::newRow("password") << "postgres://ann:secret@localhost/zadizo"
                                  << "PGPASSWORD";
        QTest::newRow("no database") << "postgres://localhost"
                                     << "names no database";
        QTest::newRow("option with a space") << "postgres:///zadizo?options=-c%20x"
                                             << "bad option";
        QTest::newRow("no server") << "postgresql:///zadizo?host=/nonexistent"
                                   << "/nonexistent";
    }

    void badAddressesAreRefused()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        QProcess p;
        p.start(QStringLiteral(ZADIZO_SERVER_PATH), {"host", "list", "--database", address});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        const QString said = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(said.contains(reason), qPrintable(said));
        QVERIFY(!said.contains("secret"));
    }

    void cleanupTestCase()
    {
        m_a.stop();
        m_b.stop();
        QVERIFY(m_cluster.stop());
    }
};

QTEST_GUILESS_MAIN(TestPostgresStore)
#include "TestPostgresStore.moc"
