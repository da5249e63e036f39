/*
 * Runs short scripts of steps against a service inside the test process, whose clock the test
 * moves by hand, so half an hour passes at once. setUp() gives each row a fresh host with a
 * running event and a presenter's page, and if asked a phone in charge and an act on stage. step()
 * then carries out one word of the script, or checks the event's status from both sides.
 * Heartbeats and closed sockets reach the service on their own time, so a step waits until the
 * database shows its effect before the next may move the clock. One service per store is kept for
 * all rows.
 */
#include "InProcessService.h"
#include "PostgresCluster.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

// When a running event is interrupted and when it ends by itself, in virtual time, on both stores. Each row
// runs a few steps on a host of its own:
//   "stage on|off", "power on|off"  a heartbeat saying so
//   "close", "open"                 the host's socket goes away or comes back
//   "wait N"                        N minutes pass ("tick": one second)
//   "end act", "restart"            the act on stage ends; the service stops and starts again
//   "=live|interrupted|ended"       the event stands so, for the host and on the presenter's page
class TestEventTimers : public QObject
{
    Q_OBJECT

    PostgresCluster m_cluster;
    // Keyed by store name. The services live until cleanupTestCase(), so rows on the same store
    // share its database.
    std::map<QString, std::unique_ptr<InProcessService>> m_services;
    int m_hosts = 0;

    InProcessService* service(const QString& store)
    {
        // A reference into the map: resetting it after a failed start leaves an empty entry, and
        // the next row tries again.
        auto& s = m_services[store];
        if (!s) {
            s = std::make_unique<InProcessService>(store == QLatin1String("postgres") ? m_cluster.url()
                                                                                      : QString());
            if (!s->start())
                s.reset();
        }
        return s.get();
    }

    // What one row works with. The service belongs to m_services. The presenter's message handler
    // keeps a reference to this object, so it must not be moved or copied elsewhere once setUp()
    // has run.
    struct Row
    {
        InProcessService* service = nullptr;
        InProcessService::Account host;
        std::unique_ptr<HostSocket> socket;
        std::unique_ptr<QWebSocket> presenter;
        QJsonObject presenterView;
    };

    // Each host launches a single event, so the first in the list is the one under test. With no
    // event the result is an empty string.
    static QString eventStatus(Row& r)
    {
        const auto events = r.service->http().request("GET", "/v3/host/events", {}, r.host.token);
        return events.json["events"].toArray()[0].toObject()["status"].toString();
    }

    // A column name cannot be bound as a parameter, so it is put into the SQL text; callers pass
    // fixed names only. A missing row gives an invalid QVariant, which also counts as null.
    static QVariant hostColumn(Row& r, const char* column)
    {
        QSqlQuery q = r.service->store().run(QStringLiteral("SELECT %1 FROM hosts WHERE id = ?").arg(column),
                                             {r.host.id});
        return q.next() ? q.value(0) : QVariant();
    }

    // Every heartbeat reports stage and power together, so a caller that changes one must repeat
    // the current value of the other.
    static void beat(Row& r, bool stage, bool onPower)
    {
        r.socket->send(
            QStringLiteral(R"({"type":"heartbeat","stage":%1,"mac":{"onPower":%2,"lidClosed":true}})")
                .arg(stage ? "true" : "false", onPower ? "true" : "false"));
    }

    void setUp(Row& r, bool handedOver, bool act)
    {
        r.host = r.service->addHost(QStringLiteral("host%1@example.org").arg(++m_hosts));
        r.socket = r.service->openHost(r.host);
        QVERIFY(r.socket);
        beat(r, true, true);
        // The heartbeat goes by socket and the launch by HTTP. Without this wait the launch could
        // arrive first and find no stage.
        QTRY_COMPARE(hostColumn(r, "stage").toInt(), 1);
        HttpClient& http = r.service->http();
        QCOMPARE(
            http.post("/v3/host/event/launch", {{"name", "Night"}, {"audienceJoining", true}}, r.host.token)
                .status,
            200);
        QCOMPARE(http.post("/v3/host/presenters", {{"email", "dan@example.org"}}, r.host.token).status, 200);
        QJsonObject s = r.socket->next("lineup.snapshot");
        // Skips snapshots sent before the presenter was added. An empty object means that none
        // came, and ends the loop.
        while (s["presenters"].toArray().isEmpty() && !s.isEmpty())
            s = r.socket->next("lineup.snapshot");
        const QJsonObject dan = s["presenters"].toArray()[0].toObject();

        QUrl page = r.service->url();
        page.setScheme(QStringLiteral("ws"));
        // The last part of the presenter's link is the secret that opens the socket: a link ending
        // in "/abc" gives "abc".
        page.setPath("/v3/presenter/socket/" + dan["link"].toString().section('/', -1));
        r.presenter = std::make_unique<QWebSocket>();
        // The socket is also the context object, so the handler is disconnected when the socket is
        // destroyed. Only the latest state is kept.
        connect(r.presenter.get(), &QWebSocket::textMessageReceived, r.presenter.get(),
                [&r](const QString& t) {
                    const QJsonObject f = QJsonDocument::fromJson(t.toUtf8()).object();
                    if (f["type"] == QLatin1String("presenter.state"))
                        r.presenterView = f;
                });
        r.presenter->open(page);
        QTRY_VERIFY(!r.presenterView.isEmpty());

        if (handedOver) {
            const QString invite =
                http.post("/v3/host/remote", {}, r.host.token).json["url"].toString().section('/', -1);
            const auto claim = http.post("/v3/remote/claim", {{"invite", invite}, {"label", "phone"}});
            QCOMPARE(claim.status, 200);
            // One hour on the service's own clock, not the machine's. So "wait 59" stays before
            // the end time, and "wait 2" after it lands at 61 minutes.
            const qint64 endsBy = r.service->clock().wallNow().toMSecsSinceEpoch() + 60 * 60 * 1000;
            const QString at = QDateTime::fromMSecsSinceEpoch(endsBy, Qt::UTC).toString(Qt::ISODateWithMs);
            QCOMPARE(http.post("/v3/host/remotes/" + claim.json["remote_id"].toString() + "/approve",
                               {{"endsBy", at}}, r.host.token)
                         .status,
                     200);
        }
        if (act)
            QCOMPARE(http.post("/v3/host/bring-up", {{"presenterId", dan["id"]}}, r.host.token).status, 200);
    }

    void step(Row& r, const QString& step)
    {
        const QStringList w = step.split(' ');
        if (w[0].startsWith('=')) {
            const QString status = w[0].mid(1);
            QTRY_COMPARE(eventStatus(r), status);
            // A restart cuts the page's socket and no step opens it again; from then on only the
            // host's side is checked.
            if (r.presenter->state() == QAbstractSocket::ConnectedState)
                QTRY_COMPARE(r.presenterView["eventStatus"].toString(), status);
        } else if (w[0] == QLatin1String("stage")) {
            beat(r, w[1] == QLatin1String("on"), hostColumn(r, "on_power").toBool());
            QTRY_COMPARE(hostColumn(r, "stage").toBool(), w[1] == QLatin1String("on"));
            // Waits until the time of loss is stored. If the clock moved first, a following "wait
            // 30" would be over before the count had begun.
            QTRY_COMPARE(hostColumn(r, "stage_lost_at").isNull(), w[1] == QLatin1String("on"));
        } else if (w[0] == QLatin1String("power")) {
            beat(r, hostColumn(r, "stage").toBool(), w[1] == QLatin1String("on"));
            // As with the stage: the start of the time off power must be stored before the clock
            // moves.
            QTRY_COMPARE(hostColumn(r, "off_power_since").isNull(), w[1] == QLatin1String("on"));
        } else if (w[0] == QLatin1String("close")) {
            r.socket.reset();
            QTRY_VERIFY(!hostColumn(r, "away_since").isNull());
        } else if (w[0] == QLatin1String("open")) {
            r.socket = r.service->openHost(r.host);
            QVERIFY(r.socket);
        } else if (w[0] == QLatin1String("wait")) {
            r.service->advance(std::chrono::minutes(w[1].toInt()));
        } else if (w[0] == QLatin1String("tick")) {
            r.service->advance(1s);
        } else if (step == QLatin1String("end act")) {
            QCOMPARE(r.service->http().post("/v3/host/end", {}, r.host.token).status, 200);
        } else if (w[0] == QLatin1String("restart")) {
            // The host and its event must come back from the database, since the same row goes on
            // with them after the start.
            r.service->stop();
            QVERIFY(r.service->start());
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_cluster.startIfInstalled(&error), qPrintable(error));
    }

    void eventsFollowTheirRules_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<bool>("act");
        QTest::addColumn<QStringList>("steps");
        // The limits are 30 minutes, tried from both sides. Across the restart 10 + 19 = 29
        // minutes still count as interrupted and 2 more end the event, so the count runs from the
        // closing and not from the start. Power back at 29 minutes plus 20 makes 49, which stays
        // clear of the end time at 60. During an act 70 minutes are past that end time, yet the
        // event lives until the act is over.
        const QList<std::tuple<const char*, bool, bool, QStringList>> rows{
            {"stage lost and back",
             false,
             false,
             {"=live", "stage off", "=interrupted", "stage on", "=live"}},
            {"stage lost for long at the computer", false, false, {"stage off", "wait 40", "=interrupted"}},
            {"host away 29 minutes",
             false,
             false,
             {"close", "=interrupted", "wait 29", "=interrupted", "open", "=live"}},
            {"host away 31 minutes", false, false, {"close", "wait 31", "=ended"}},
            {"host away across a restart",
             false,
             false,
             {"close", "wait 10", "restart", "wait 19", "=interrupted", "wait 2", "=ended"}},
            {"handed over: end time, nobody on stage", true, false, {"wait 59", "=live", "wait 2", "=ended"}},
            {"handed over: end time during an act",
             true,
             true,
             {"wait 70", "=live", "end act", "tick", "=ended"}},
            {"handed over: off power 30 minutes",
             true,
             false,
             {"power off", "wait 29", "=live", "wait 1", "=ended"}},
            {"handed over: power back at 29 minutes",
             true,
             false,
             {"power off", "wait 29", "power on", "wait 20", "=live"}},
            {"handed over: no stage 30 minutes", true, false, {"stage off", "wait 30", "=ended"}},
        };
        for (const char* store : {"sqlite", "postgres"}) {
            for (const auto& [name, handedOver, act, steps] : rows)
                QTest::addRow("%s: %s", store, name) << store << handedOver << act << steps;
        }
    }

    void eventsFollowTheirRules()
    {
        QFETCH(QString, store);
        QFETCH(bool, handedOver);
        QFETCH(bool, act);
        QFETCH(QStringList, steps);
        if (store == QLatin1String("postgres") && !m_cluster.running())
            QSKIP(qPrintable(PostgresCluster::missing()));
        Row r;
        r.service = service(store);
        QVERIFY(r.service);
        setUp(r, handedOver, act);
        // A failed check inside setUp() or step() returns only from that helper, so the row has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        for (const QString& s : steps) {
            step(r, s);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void cleanupTestCase()
    {
        // The services go first, because one of them may still be using the cluster's database.
        m_services.clear();
        QVERIFY(m_cluster.stop());
    }
};

QTEST_GUILESS_MAIN(TestEventTimers)
#include "TestEventTimers.moc"
