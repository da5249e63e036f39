#include "ServerProcess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Zadizo::Test::HostSocket;
using Zadizo::Test::ServerProcess;

namespace {
QStringList field(const QJsonObject& snapshot, const QString& list, const QString& key)
{
    QStringList out;
    for (const QJsonValue& v : snapshot[list].toArray())
        out << v.toObject()[key].toString();
    return out;
}

QJsonObject byId(const QJsonObject& snapshot, const QString& list, const QString& id)
{
    for (const QJsonValue& v : snapshot[list].toArray()) {
        if (v.toObject()["id"].toString() == id)
            return v.toObject();
    }
    return {};
}

qint64 ms(const QJsonValue& time)
{
    return QDateTime::fromString(time.toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
}
} // namespace

// Host calls against the running program, each judged by the next snapshot on the host's socket.
class TestHostCommands : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    QString m_ann;
    QString m_bob;

    // Sends a host call and answers the snapshot it caused.
    QJsonObject call(HostSocket& socket, const QByteArray& method, const QString& path,
                     const QJsonObject& body = {}, int* status = nullptr, const QString& bearer = {})
    {
        const auto r =
            m_server.request(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(),
                             bearer.isEmpty() ? m_ann : bearer);
        if (status)
            *status = r.status;
        else if (r.status != 200)
            qWarning() << method << path << r.status << r.body;
        return r.status == 200 ? socket.next("lineup.snapshot") : QJsonObject();
    }

    QString ask(const QJsonObject& snapshot, const QString& name)
    {
        const auto r = m_server.post(
            "/v3/join/" + snapshot["event"].toObject()["joinCode"].toString() + "/ask", {{"name", name}});
        return r.json["request_id"].toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.addHost("ann@example.org", "Ann Host", "correct horse"));
        QVERIFY(m_server.addHost("bob@example.org", "Bob Host", "battery staple"));
        QVERIFY(m_server.start(
            {"--device-interval", "0", "--ice-servers", R"([{"urls":"stun:127.0.0.1:3478"}])"}));
        m_ann = m_server.signIn("ann@example.org", "correct horse");
        m_bob = m_server.signIn("bob@example.org", "battery staple");
        QVERIFY(!m_ann.isEmpty() && !m_bob.isEmpty());
    }

    void socketOpensWithTheLineup()
    {
        HostSocket socket(m_server.url(), m_ann);
        QVERIFY(socket.waitOpen());
        const QJsonObject first = socket.next("lineup.snapshot");
        QVERIFY(first.contains("event") && first["event"].isNull());
        QCOMPARE(first["presenters"].toArray().size(), 0);
        // The ICE servers wait for a call to signal.
        QVERIFY(socket.quiet("ice"));

        // Heartbeats are recorded and answered by nothing.
        socket.send(R"({"type":"heartbeat","stage":true,"mac":{"onPower":false,"lidClosed":true}})");
        QVERIFY(socket.quiet("lineup.snapshot"));
        QString list;
        QCOMPARE(m_server.command({"host", "list"}, {}, &list), 0);
        const QString ann = list.split('\n').filter("ann@example.org").value(0);
        QVERIFY2(ann.contains("stage on") && ann.contains("power battery") && ann.contains("lid closed") &&
                     !ann.contains("last seen never"),
                 qPrintable(ann));
    }

    void everyCallShowsInTheNextSnapshot()
    {
        HostSocket socket(m_server.url(), m_ann);
        QVERIFY(socket.waitOpen());
        socket.next("lineup.snapshot");

        QJsonObject s = call(socket, "POST", "/v3/host/event/launch",
                             {{"name", "Friday demos"}, {"audienceJoining", true}});
        const QJsonObject event = s["event"].toObject();
        const QString eventId = event["id"].toString();
        QCOMPARE(event["name"].toString(), QStringLiteral("Friday demos"));
        QCOMPARE(event["status"].toString(), QStringLiteral("live"));
        QCOMPARE(event["audienceJoining"], QJsonValue(true));
        QVERIFY(event["joinUrl"].toString().endsWith("/j/" + event["joinCode"].toString()));
        QVERIFY(ms(event["capAt"]) > ms(event["endsBy"]) && ms(event["endsBy"]) > ms(event["launchedAt"]));
        QVERIFY(event["launchedAt"].toString().endsWith('Z'));

        // A second launch while one runs changes nothing.
        int status = 0;
        call(socket, "POST", "/v3/host/event/launch", {{"name", "Again"}, {"audienceJoining", false}},
             &status);
        QCOMPARE(status, 409);

        s = call(socket, "POST", "/v3/host/presenters", {{"email", "cat@example.org"}});
        s = call(socket, "POST", "/v3/host/presenters", {{"email", "dan@example.org"}});
        QCOMPARE(field(s, "presenters", "email"), (QStringList{"cat@example.org", "dan@example.org"}));
        QCOMPARE(field(s, "presenters", "status"), (QStringList{"invited", "invited"}));
        const QString cat = field(s, "presenters", "id")[0];
        const QString dan = field(s, "presenters", "id")[1];
        QVERIFY(byId(s, "presenters", cat)["link"].toString().contains("/p/"));

        for (const auto& [address, reason] : QList<QPair<QString, QString>>{
                 {"CAT@example.org", "already_in_lineup"}, {"ann@EXAMPLE.org", "own_address"}}) {
            const auto r = m_server.post("/v3/host/presenters", {{"email", address}}, m_ann);
            QCOMPARE(r.status, 409);
            QCOMPARE(r.json["error"].toString(), reason);
        }

        s = call(socket, "POST", "/v3/host/presenters/" + dan + "/move", {{"before", cat}});
        QCOMPARE(field(s, "presenters", "id"), (QStringList{dan, cat}));
        s = call(socket, "POST", "/v3/host/presenters/" + dan + "/move", {{"before", QJsonValue::Null}});
        QCOMPARE(field(s, "presenters", "id"), (QStringList{cat, dan}));

        // Someone in the audience asks twice; one is admitted, the other dismissed.
        const QString eve = ask(s, "Eve <b>Audience</b>");
        s = socket.next("lineup.snapshot");
        QCOMPARE(field(s, "requests", "name"), QStringList{"Eve <b>Audience</b>"});
        QVERIFY(!byId(s, "requests", eve)["requestedAt"].toString().isEmpty());
        const QString fay = ask(s, "Fay");
        socket.next("lineup.snapshot");
        s = call(socket, "POST", "/v3/host/requests/" + eve + "/admit");
        QCOMPARE(field(s, "requests", "id"), QStringList{fay});
        QCOMPARE(field(s, "presenters", "name").last(), QStringLiteral("Eve <b>Audience</b>"));
        QCOMPARE(field(s, "presenters", "status").last(), QStringLiteral("joined"));
        s = call(socket, "POST", "/v3/host/requests/" + fay + "/dismiss");
        QVERIFY(s["requests"].toArray().isEmpty());
        QCOMPARE(field(s, "dismissed", "id"), QStringList{fay});

        s = call(socket, "POST", "/v3/host/bring-up", {{"presenterId", cat}});
        QCOMPARE(s["live"].toObject()["presenterId"].toString(), cat);
        QCOMPARE(s["live"].toObject()["screen"].toString(), QStringLiteral("own"));
        QCOMPARE(byId(s, "presenters", cat)["status"].toString(), QStringLiteral("presenting"));
        // Bringing up the next one ends the act on stage.
        s = call(socket, "POST", "/v3/host/bring-up", {{"presenterId", dan}});
        QCOMPARE(s["live"].toObject()["presenterId"].toString(), dan);
        QCOMPARE(byId(s, "presenters", cat)["status"].toString(), QStringLiteral("done"));
        s = call(socket, "POST", "/v3/host/end");
        QVERIFY(s["live"].isNull());
        QCOMPARE(byId(s, "presenters", dan)["status"].toString(), QStringLiteral("done"));
        call(socket, "POST", "/v3/host/end", {}, &status);
        QCOMPARE(status, 409);

        s = call(socket, "POST", "/v3/host/presenters/" + cat + "/requeue");
        QCOMPARE(byId(s, "presenters", cat)["status"].toString(), QStringLiteral("invited"));
        QCOMPARE(field(s, "presenters", "id").last(), cat);
        s = call(socket, "DELETE", "/v3/host/presenters/" + dan);
        QVERIFY(byId(s, "presenters", dan).isEmpty());

        // A phone pairs with the invitation, asks for the controls and gets them until a chosen time.
        auto r = m_server.post("/v3/host/remote", {}, m_ann);
        QCOMPARE(r.status, 200);
        QVERIFY(!r.json["id"].toString().isEmpty());
        QVERIFY(ms(r.json["expires_at"]) > QDateTime::currentMSecsSinceEpoch());
        const QString invite = r.json["url"].toString().section('/', -1);
        r = m_server.post("/v3/remote/claim", {{"invite", invite}, {"label", "Ann's phone"}});
        QCOMPARE(r.status, 200);
        const QString remoteToken = r.json["token"].toString();
        s = socket.next("lineup.snapshot");
        const QJsonObject remote = s["remotes"].toArray()[0].toObject();
        QCOMPARE(remote["label"].toString(), QStringLiteral("Ann's phone"));
        QCOMPARE(remote["status"].toString(), QStringLiteral("asked"));
        QCOMPARE(remote["code"].toString(), r.json["code"].toString());
        QCOMPARE(m_server.post("/v3/remote/claim", {{"invite", invite}, {"label", "Thief"}}).status, 409);
        QCOMPARE(m_server.post("/v3/remote/show-join", {}, remoteToken).status, 401);

        const qint64 endsBy = ms(event["launchedAt"]) + 2 * 3600 * 1000;
        const QString endsByText =
            QDateTime::fromMSecsSinceEpoch(endsBy, Qt::UTC).toString(Qt::ISODateWithMs);
        s = call(socket, "POST", "/v3/host/remotes/" + remote["id"].toString() + "/approve",
                 {{"endsBy", endsByText}});
        QCOMPARE(s["remotes"].toArray()[0].toObject()["status"].toString(), QStringLiteral("approved"));
        QCOMPARE(s["event"].toObject()["endsBy"].toString(), endsByText);

        // An approved phone may put the join code on the venue screen.
        QCOMPARE(m_server.post("/v3/remote/show-join", {}, remoteToken).status, 200);
        QVERIFY(!socket.next("show-join").isEmpty());

        s = call(socket, "POST", "/v3/host/event/extend", {{"minutes", 30}});
        QCOMPARE(ms(s["event"].toObject()["endsBy"]), endsBy + 30 * 60 * 1000);
        // Extending never goes past the cap, and at the cap it is refused.
        s = call(socket, "POST", "/v3/host/event/extend", {{"minutes", 24 * 60}});
        QCOMPARE(s["event"].toObject()["endsBy"], s["event"].toObject()["capAt"]);
        call(socket, "POST", "/v3/host/event/extend", {{"minutes", 30}}, &status);
        QCOMPARE(status, 409);

        s = call(socket, "POST", "/v3/host/remotes/" + remote["id"].toString() + "/remove");
        QVERIFY(s["remotes"].toArray().isEmpty());

        const QJsonValue lineupBeforeEnd = s["presenters"];
        s = call(socket, "POST", "/v3/host/event/end");
        QVERIFY(s["event"].isNull());
        QVERIFY(s["presenters"].toArray().isEmpty());

        // The events list speaks snake case; a relaunch keeps the lineup and the links.
        r = m_server.request("GET", "/v3/host/events", {}, m_ann);
        QCOMPARE(r.status, 200);
        const QJsonObject ended = r.json["events"].toArray()[0].toObject();
        QCOMPARE(ended["id"].toString(), eventId);
        QCOMPARE(ended["status"].toString(), QStringLiteral("ended"));
        QCOMPARE(ended["join_code"], event["joinCode"]);
        QVERIFY(!ended["ended_at"].toString().isEmpty());
        s = call(socket, "POST", "/v3/host/events/" + eventId + "/launch");
        QCOMPARE(s["event"].toObject()["id"].toString(), eventId);
        QCOMPARE(s["event"].toObject()["joinUrl"], event["joinUrl"]);
        QCOMPARE(s["presenters"], lineupBeforeEnd);
        QVERIFY(s["event"].toObject()["endedAt"].isNull());
        call(socket, "POST", "/v3/host/event/end");

        // A prepared event is launched by its id.
        QString draftId;
        QCOMPARE(m_server.command({"event", "add", "ann@example.org", "Prepared talk night"}, {}, &draftId),
                 0);
        draftId = draftId.trimmed();
        r = m_server.request("GET", "/v3/host/events", {}, m_ann);
        QCOMPARE(r.json["events"].toArray()[0].toObject()["status"].toString(), QStringLiteral("draft"));
        s = call(socket, "POST", "/v3/host/events/" + draftId + "/launch");
        QCOMPARE(s["event"].toObject()["name"].toString(), QStringLiteral("Prepared talk night"));
        call(socket, "POST", "/v3/host/event/end");
    }

    void noHostReachesAnotherHostsLineup()
    {
        HostSocket annSocket(m_server.url(), m_ann);
        QVERIFY(annSocket.waitOpen());
        annSocket.next("lineup.snapshot");
        QJsonObject s =
            call(annSocket, "POST", "/v3/host/event/launch", {{"name", "Ann's"}, {"audienceJoining", true}});
        s = call(annSocket, "POST", "/v3/host/presenters", {{"email", "cat@example.org"}});
        s = call(annSocket, "POST", "/v3/host/presenters", {{"email", "dan@example.org"}});
        const QString cat = field(s, "presenters", "id")[0];
        ask(s, "Gus");
        s = annSocket.next("lineup.snapshot");
        const QString gus = field(s, "requests", "id")[0];
        const QString invite =
            m_server.post("/v3/host/remote", {}, m_ann).json["url"].toString().section('/', -1);
        m_server.post("/v3/remote/claim", {{"invite", invite}, {"label", "phone"}});
        s = annSocket.next("lineup.snapshot");
        const QString remote = field(s, "remotes", "id")[0];
        const QString annEvent = s["event"].toObject()["id"].toString();

        // Bob runs an event of his own, so that only the ids' owner can refuse him.
        QCOMPARE(m_server.post("/v3/host/event/launch", {{"name", "Bob's"}, {"audienceJoining", true}}, m_bob)
                     .status,
                 200);
        const QString bobPresenter = [&] {
            m_server.post("/v3/host/presenters", {{"email", "hal@example.org"}}, m_bob);
            HostSocket bobSocket(m_server.url(), m_bob);
            bobSocket.waitOpen();
            return field(bobSocket.next("lineup.snapshot"), "presenters", "id")[0];
        }();
        const QString later = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODateWithMs);
        const QList<std::tuple<QByteArray, QString, QJsonObject>> calls{
            {"POST", "/v3/host/events/" + annEvent + "/launch", {}},
            {"POST", "/v3/host/presenters/" + cat + "/move", {{"before", QJsonValue::Null}}},
            {"POST", "/v3/host/presenters/" + bobPresenter + "/move", {{"before", cat}}},
            {"POST", "/v3/host/presenters/" + cat + "/requeue", {}},
            {"DELETE", "/v3/host/presenters/" + cat, {}},
            {"POST", "/v3/host/requests/" + gus + "/admit", {}},
            {"POST", "/v3/host/requests/" + gus + "/dismiss", {}},
            {"POST", "/v3/host/bring-up", {{"presenterId", cat}}},
            {"POST", "/v3/host/remotes/" + remote + "/approve", {{"endsBy", later}}},
            {"POST", "/v3/host/remotes/" + remote + "/remove", {}},
        };
        for (const auto& [method, path, body] : calls) {
            const auto r = m_server.request(
                method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(), m_bob);
            QVERIFY2(r.status == 404, qPrintable(path + " answered " + QString::number(r.status)));
            QVERIFY(r.json["error"].toString().startsWith("unknown_"));
        }
        QVERIFY(annSocket.quiet("lineup.snapshot"));
        HostSocket check(m_server.url(), m_ann);
        QVERIFY(check.waitOpen());
        const QJsonObject after = check.next("lineup.snapshot");
        QCOMPARE(after["presenters"], s["presenters"]);
        QCOMPARE(after["requests"], s["requests"]);
        QCOMPARE(after["remotes"], s["remotes"]);
        QVERIFY(after["live"].isNull());

        QCOMPARE(m_server.post("/v3/host/event/end", {}, m_bob).status, 200);
        call(annSocket, "POST", "/v3/host/event/end");
    }

    void badInputIsRefusedAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("not json") << QByteArray("POST") << "/v3/host/presenters" << QByteArray("{\"email\":")
                                  << 400 << "invalid_body";
        QTest::newRow("array body") << QByteArray("POST") << "/v3/host/presenters" << QByteArray("[]") << 400
                                    << "invalid_body";
        QTest::newRow("no body") << QByteArray("POST") << "/v3/host/bring-up" << QByteArray() << 400
                                 << "invalid_body";
        QTest::newRow("email a number") << QByteArray("POST") << "/v3/host/presenters"
                                        << QByteArray(R"({"email":7})") << 400 << "invalid_field";
        QTest::newRow("email malformed")
            << QByteArray("POST") << "/v3/host/presenters" << QByteArray(R"({"email":"not an address"})")
            << 400 << "invalid_field";
        QTest::newRow("minutes text") << QByteArray("POST") << "/v3/host/event/extend"
                                      << QByteArray(R"({"minutes":"30"})") << 400 << "invalid_field";
        QTest::newRow("minutes fraction") << QByteArray("POST") << "/v3/host/event/extend"
                                          << QByteArray(R"({"minutes":1.5})") << 400 << "invalid_field";
        QTest::newRow("minutes negative") << QByteArray("POST") << "/v3/host/event/extend"
                                          << QByteArray(R"({"minutes":-30})") << 400 << "invalid_field";
        QTest::newRow("before a number") << QByteArray("POST") << "/v3/host/presenters/x/move"
                                         << QByteArray(R"({"before":1})") << 400 << "invalid_field";
        QTest::newRow("endsBy no time") << QByteArray("POST") << "/v3/host/remotes/x/approve"
                                        << QByteArray(R"({"endsBy":"tomorrow"})") << 400 << "invalid_field";
        QTest::newRow("email with a control character")
            << QByteArray("POST") << "/v3/host/presenters"
            << QByteArray(R"({"email":"cat\u0001@example.org"})") << 400 << "invalid_field";
        QTest::newRow("name with a control character")
            << QByteArray("POST") << "/v3/host/event/launch"
            << QByteArray(R"({"name":"Night\u0007","audienceJoining":true})") << 400 << "invalid_field";
        QTest::newRow("name blank") << QByteArray("POST") << "/v3/host/event/launch"
                                    << QByteArray(R"({"name":"  ","audienceJoining":true})") << 400
                                    << "invalid_field";
        QTest::newRow("joining missing") << QByteArray("POST") << "/v3/host/event/launch"
                                         << QByteArray(R"({"name":"x"})") << 400 << "invalid_field";
        QTest::newRow("oversized") << QByteArray("POST") << "/v3/host/presenters"
                                   << QByteArray(R"({"email":")") + QByteArray(70 * 1024, 'a') + "\"}" << 413
                                   << "body_too_large";
        QTest::newRow("unknown path")
            << QByteArray("POST") << "/v3/host/nothing" << QByteArray() << 404 << "not_found";
        QTest::newRow("wrong verb") << QByteArray("GET") << "/v3/host/presenters" << QByteArray() << 404
                                    << "not_found";
    }
    void badInputIsRefusedAndChangesNothing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        HostSocket socket(m_server.url(), m_ann);
        QVERIFY(socket.waitOpen());
        socket.next("lineup.snapshot");
        if (!m_server.request("GET", "/v3/host/events", {}, m_ann).body.contains("\"Bad input\"")) {
            QCOMPARE(
                m_server
                    .post("/v3/host/event/launch", {{"name", "Bad input"}, {"audienceJoining", true}}, m_ann)
                    .status,
                200);
            socket.next("lineup.snapshot");
        }
        const QByteArray before = m_server.request("GET", "/v3/host/events", {}, m_ann).body;
        const auto r = m_server.request(method, path, body, m_ann);
        QCOMPARE(r.status, status);
        QCOMPARE(r.json["error"].toString(), error);
        QVERIFY(socket.quiet("lineup.snapshot", 100));
        QCOMPARE(m_server.request("GET", "/v3/host/events", {}, m_ann).body, before);
    }

    void eventEndsByItselfAtItsEndTime()
    {
        HostSocket socket(m_server.url(), m_bob);
        QVERIFY(socket.waitOpen());
        socket.next("lineup.snapshot");
        QJsonObject s = call(socket, "POST", "/v3/host/event/launch",
                             {{"name", "Short"}, {"audienceJoining", true}}, nullptr, m_bob);
        const QString invite =
            m_server.post("/v3/host/remote", {}, m_bob).json["url"].toString().section('/', -1);
        m_server.post("/v3/remote/claim", {{"invite", invite}, {"label", "phone"}});
        s = socket.next("lineup.snapshot");
        const QString soon = QDateTime::currentDateTimeUtc().addMSecs(1500).toString(Qt::ISODateWithMs);
        s = call(socket, "POST", "/v3/host/remotes/" + field(s, "remotes", "id")[0] + "/approve",
                 {{"endsBy", soon}}, nullptr, m_bob);
        QCOMPARE(s["event"].toObject()["endsBy"].toString(), soon);
        s = socket.next("lineup.snapshot", 5000);
        QVERIFY(s.contains("event") && s["event"].isNull());
        const auto r = m_server.request("GET", "/v3/host/events", {}, m_bob);
        QCOMPARE(r.json["events"].toArray()[0].toObject()["status"].toString(), QStringLiteral("ended"));
    }

    void restartKeepsTheEventAndItsLineup()
    {
        HostSocket socket(m_server.url(), m_ann);
        QVERIFY(socket.waitOpen());
        QJsonObject s = socket.next("lineup.snapshot");
        if (s["event"].isNull())
            s = call(socket, "POST", "/v3/host/event/launch", {{"name", "Kept"}, {"audienceJoining", true}});
        s = call(socket, "POST", "/v3/host/presenters", {{"email", "ivy@example.org"}});
        s = call(socket, "POST", "/v3/host/bring-up", {{"presenterId", field(s, "presenters", "id").last()}});
        socket.socket().close();

        QVERIFY(m_server.stop());
        QVERIFY(m_server.start());
        HostSocket again(m_server.url(), m_ann);
        QVERIFY(again.waitOpen());
        const QJsonObject kept = again.next("lineup.snapshot");
        QCOMPARE(kept["event"], s["event"]);
        QCOMPARE(kept["presenters"], s["presenters"]);
        QCOMPARE(kept["live"], s["live"]);
    }

    void cleanupTestCase() { QVERIFY(m_server.stop()); }
};

QTEST_GUILESS_MAIN(TestHostCommands)
#include "TestHostCommands.moc"
