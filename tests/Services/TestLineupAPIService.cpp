/*
 * Runs LineupAPIService against a scripted HTTP server and checks both directions: the exact
 * request a call sends, and how a reply becomes a value or a failure. The calls are stored as
 * functions in data tables, and those that return data are reduced to plain success so that one
 * column type holds them. Each test sets up its own server and replies, waits for the coroutine to
 * finish, and then looks at the result or the recorded requests. Refused invitations, decoding and
 * unusual ids have tests of their own.
 */
#include "AwaitTask.h"
#include "ScriptedServer.h"
#include "ServiceChecks.h"
#include "Services/LineupAPIService.h"

#include <QTest>
#include <QTimeZone>

#include <functional>

using namespace Zadizo;
using namespace Zadizo::Test;

namespace {

using Call = std::function<Task<ServiceResult<Done>>(const LineupAPIService&)>;

// Reduces the two calls with a result to success or failure, so every call fits one table.
template<class T> Task<ServiceResult<Done>> asDone(Task<ServiceResult<T>> task)
{
    // The failure is passed on as it is and only the value is dropped, so tests can still ask for
    // the type of the failure.
    auto result = co_await std::move(task);
    if (!result)
        co_return result.error();
    co_return Done{};
}

// Holds the fields of an invitation next to an empty event list, so that one body decodes for both
// mintRemoteInvite and listEvents.
const QByteArray anyGoodReply =
    R"({"id":"i1","url":"https://pair/i1","expiresAt":"2025-03-01T22:00:00.000Z","events":[]})";

} // namespace

// Lets a Call travel through QVariant, which addColumn and QFETCH use for table cells. The macro
// belongs outside the namespaces.
Q_DECLARE_METATYPE(Call)

class TestLineupAPIService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsExactRequests_data();
    void sendsExactRequests();
    void onlyExactly200Succeeds_data();
    void onlyExactly200Succeeds();
    void invitationRefusals_data();
    void invitationRefusals();
    void repliesWithData();
    void idsStayInsideTheirSegment();
};

void TestLineupAPIService::sendsExactRequests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body"); // empty: no body and no Content-Type
    const QString t = "tok";
    // 22:30 at one hour east of UTC. The approve row expects 21:30 with a Z, so the time has to be
    // converted and not merely printed.
    const QDateTime endsBy(QDate(2025, 3, 1), QTime(22, 30), QTimeZone(3600));

    const auto row = [](const char* name, Call call, QByteArray method, QByteArray target,
                        QByteArray body = {}) { QTest::newRow(name) << call << method << target << body; };
    // The lambdas capture by copy because a stored Call runs in the test function, after the
    // locals of this one are gone. The quotes in the name check that it is escaped in the JSON.
    row(
        "launch new", [=](auto& s) { return s.launchEvent(QString("Friday \"demo\""), false, t); }, "POST",
        "/v3/host/event/launch", R"({"name":"Friday \"demo\"","audienceJoining":false})");
    row(
        "launch prepared", [=](auto& s) { return s.launchEvent(QString("ev-1"), t); }, "POST",
        "/v3/host/events/ev-1/launch");
    row(
        "end event", [=](auto& s) { return s.endEvent(t); }, "POST", "/v3/host/event/end");
    row(
        "add presenter", [=](auto& s) { return s.addPresenter("ada@example.test", t); }, "POST",
        "/v3/host/presenters", R"({"email":"ada@example.test"})");
    row(
        "move before", [=](auto& s) { return s.movePresenter("p1", QString("p2"), t); }, "POST",
        "/v3/host/presenters/p1/move", R"({"before":"p2"})");
    // Having no presenter to stand before is sent as an explicit null, not by leaving the key out.
    row(
        "move to the end", [=](auto& s) { return s.movePresenter("p1", std::nullopt, t); }, "POST",
        "/v3/host/presenters/p1/move", R"({"before":null})");
    row(
        "requeue", [=](auto& s) { return s.requeuePresenter("p1", t); }, "POST",
        "/v3/host/presenters/p1/requeue");
    // Removing a presenter is the only DELETE in the table; removing a remote is a POST to a path
    // ending in remove.
    row(
        "remove presenter", [=](auto& s) { return s.removePresenter("p1", t); }, "DELETE",
        "/v3/host/presenters/p1");
    row(
        "admit", [=](auto& s) { return s.admitRequest("r1", t); }, "POST", "/v3/host/requests/r1/admit");
    row(
        "dismiss", [=](auto& s) { return s.dismissRequest("r1", t); }, "POST",
        "/v3/host/requests/r1/dismiss");
    row(
        "bring up", [=](auto& s) { return s.bringUp("p1", t); }, "POST", "/v3/host/bring-up",
        R"({"presenterId":"p1"})");
    row(
        "end pitch", [=](auto& s) { return s.endPitch(t); }, "POST", "/v3/host/end");
    row(
        "mint invite", [=](auto& s) { return asDone(s.mintRemoteInvite(t)); }, "POST", "/v3/host/remote");
    row(
        "approve remote", [=](auto& s) { return s.approveRemote("m1", endsBy, t); }, "POST",
        "/v3/host/remotes/m1/approve", R"({"endsBy":"2025-03-01T21:30:00.000Z"})");
    row(
        "remove remote", [=](auto& s) { return s.removeRemote("m1", t); }, "POST",
        "/v3/host/remotes/m1/remove");
    // The number does not fit in 32 bits, so the row fails if the minutes are narrowed on their
    // way into the JSON. It is below 2 to the power of 53, so a double would hold it exactly.
    row(
        "extend", [=](auto& s) { return s.extendEvent(4'000'000'000'000LL, t); }, "POST",
        "/v3/host/event/extend", R"({"minutes":4000000000000})");
    row(
        "list events", [=](auto& s) { return asDone(s.listEvents(t)); }, "GET", "/v3/host/events");
}

void TestLineupAPIService::sendsExactRequests()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    ScriptedServer server;
    // The reply is not tied to a path, so a wrong method or target shows up in the comparisons
    // below.
    server.setDefault(ScriptedReply::json(200, anyGoodReply));
    const LineupAPIService service{APIClient(server.url())};

    const auto result = awaitTask(call(service));
    QVERIFY(result && result->ok());
    // A repeated or additional request would fail here, before the first one is examined.
    QCOMPARE(server.requests().size(), 1);
    const auto& request = server.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    if (body.isEmpty()) {
        QCOMPARE(request.headerCount("Content-Type"), 0);
        QVERIFY(request.body.isEmpty());
    } else {
        QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
        // Bodies are compared as parsed objects, so neither the order of keys nor the spacing
        // matters.
        QCOMPARE(jsonObject(request.body), jsonObject(body));
        QCOMPARE(jsonObject(request.body).size(), jsonObject(body).size());
    }
}

void TestLineupAPIService::onlyExactly200Succeeds_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("status");
    // 201 and 204 usually mean success in HTTP, but these calls must report them as status
    // failures.
    QTest::newRow("201 to end event") << Call([](auto& s) { return s.endEvent("t"); }) << 201;
    QTest::newRow("204 to remove") << Call([](auto& s) { return s.removePresenter("p1", "t"); }) << 204;
    // The body names a reason that addPresenter would turn into a refusal; bringUp has to report
    // the bare status.
    QTest::newRow("409 to bring up is no refusal")
        << Call([](auto& s) { return s.bringUp("p1", "t"); }) << 409;
    QTest::newRow("500 to mint") << Call([](auto& s) { return asDone(s.mintRemoteInvite("t")); }) << 500;
    QTest::newRow("401 to list") << Call([](auto& s) { return asDone(s.listEvents("t")); }) << 401;
}

void TestLineupAPIService::onlyExactly200Succeeds()
{
    QFETCH(Call, call);
    QFETCH(int, status);
    ScriptedServer server;
    // The same body goes with every status. It is also a readable event list, so a call that
    // looked at the body before the status could wrongly succeed.
    server.setDefault(ScriptedReply::json(status, R"({"error":"already_in_lineup","events":[]})"));
    // The temporary service lives until the end of the whole expression, which includes the wait,
    // so the coroutine can use it throughout.
    const auto result = awaitTask(call(LineupAPIService{APIClient(server.url())}));
    QCOMPARE(failureOf<APIError>(result), std::optional(APIError::status(status)));
}

void TestLineupAPIService::invitationRefusals_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // a refusal, a status failure, or "added"
    QTest::newRow("already in lineup")
        << 409 << QByteArray(R"({"error":"already_in_lineup"})") << "alreadyInLineup";
    // A further member beside the reason does not stop it from being recognised.
    QTest::newRow("own address") << 409 << QByteArray(R"({"error":"own_address","detail":1})")
                                 << "ownAddress";
    // A refusal needs both status 409 and one of the two known reasons in exact letter case. This
    // row and those down to the one with 400 each miss one of these and fall back to the status.
    QTest::newRow("other reason") << 409 << QByteArray(R"({"error":"full"})") << "status 409";
    QTest::newRow("reason in another case")
        << 409 << QByteArray(R"({"error":"Own_Address"})") << "status 409";
    QTest::newRow("unreadable body") << 409 << QByteArray("<html>") << "status 409";
    QTest::newRow("no error key") << 409 << QByteArray(R"({"reason":"own_address"})") << "status 409";
    QTest::newRow("known reason, other status")
        << 400 << QByteArray(R"({"error":"own_address"})") << "status 400";
    QTest::newRow("200 whatever the body") << 200 << QByteArray(R"({"error":"own_address"})") << "added";
}

void TestLineupAPIService::invitationRefusals()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    ScriptedServer server;
    server.enqueue("POST", "/v3/host/presenters", ScriptedReply::json(status, body));
    const auto result =
        awaitTask(LineupAPIService{APIClient(server.url())}.addPresenter("ada@example.test", "t"));
    QVERIFY(result);
    // Refusals, status failures and success are folded into one text to fit a single column. A
    // failure of some other type matches neither branch below and fails the check for success, so
    // it cannot pass as "added".
    QString seen = "added";
    if (const auto refusal = failureOf<InviteRefusal>(result))
        seen = *refusal == InviteRefusal::alreadyInLineup ? "alreadyInLineup" : "ownAddress";
    else if (const auto error = failureOf<APIError>(result))
        seen = QString("status %1").arg(error->code);
    else
        QVERIFY(result->ok());
    QCOMPARE(seen, outcome);
}

void TestLineupAPIService::repliesWithData()
{
    ScriptedServer server;
    const LineupAPIService service{APIClient(server.url())};
    // Three replies wait for the same path and are used in order, one for each mintRemoteInvite
    // call. The first has expires_at and decodes; the second lacks the expiry and the third calls
    // it expires_in, so both must give a DecodingFailure.
    server.enqueue("POST", "/v3/host/remote",
                   ScriptedReply::json(200, R"({"id":"i1","url":"https://pair/i1","expires_at":"later"})"));
    server.enqueue("POST", "/v3/host/remote",
                   ScriptedReply::json(200, R"({"id":"i1","url":"https://pair/i1"})"));
    server.enqueue("POST", "/v3/host/remote",
                   ScriptedReply::json(200, R"({"id":"i1","url":"https://pair/i1","expires_in":"later"})"));
    // The snake case keys have to arrive in joinCode and endedAt. Since "x" is no date, the row
    // also shows that the time is kept as text.
    server.enqueue("GET", "/v3/host/events",
                   ScriptedReply::json(200, R"({"events":[{"id":"e1","name":"N","status":"ended",
                       "audience_joining":false,"join_code":"C","join_url":"U","ended_at":"x"}]})"));
    // A body that is not JSON must be a failure even with status 200, not an empty list.
    server.enqueue("GET", "/v3/host/events", ScriptedReply::json(200, "not json"));

    const auto invite = awaitTask(service.mintRemoteInvite("t"));
    QVERIFY(invite && invite->ok());
    QCOMPARE(invite->value(), (RemoteInvite{"i1", "https://pair/i1", "later"}));
    QVERIFY(failureOf<DecodingFailure>(awaitTask(service.mintRemoteInvite("t"))));
    QVERIFY(failureOf<DecodingFailure>(awaitTask(service.mintRemoteInvite("t"))));

    const auto events = awaitTask(service.listEvents("t"));
    QVERIFY(events && events->ok());
    QCOMPARE(events->value().size(), 1);
    QCOMPARE(events->value().first().joinCode, QString("C"));
    QCOMPARE(events->value().first().endedAt, std::optional<QString>("x"));
    QVERIFY(failureOf<DecodingFailure>(awaitTask(service.listEvents("t"))));
}

void TestLineupAPIService::idsStayInsideTheirSegment()
{
    ScriptedServer server;
    server.setDefault(ScriptedReply::json(200));
    const LineupAPIService service{APIClient(server.url())};

    // With its slashes sent as they are, this id would make /v3/host/presenters/../../event/end,
    // which resolves to /v3/event/end. Encoded, it stays one segment.
    QVERIFY(awaitTask(service.removePresenter("../../event/end", "t"))->ok());
    // An unencoded ? or # would begin a query or fragment and cut /admit off the path.
    QVERIFY(awaitTask(service.admitRequest("r1/../../event/end?x#y", "t"))->ok());
    // A percent sign already in the id is encoded as well, so %2F becomes %252F and decoding once
    // gives back the original id.
    QVERIFY(awaitTask(service.approveRemote("m 1%2F", QDateTime::currentDateTimeUtc(), "t"))->ok());
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(server.requests()[0].target, QByteArray("/v3/host/presenters/..%2F..%2Fevent%2Fend"));
    QCOMPARE(server.requests()[1].target,
             QByteArray("/v3/host/requests/r1%2F..%2F..%2Fevent%2Fend%3Fx%23y/admit"));
    QCOMPARE(server.requests()[2].target, QByteArray("/v3/host/remotes/m%201%252F/approve"));

    // Percent-encoding cannot help here: dots are left as they are and would act as path steps,
    // and an empty id would leave an empty segment. Such ids have to be refused before a request
    // is made.
    for (const QString id : {"", ".", ".."}) {
        QVERIFY(failureOf<InvalidRequest>(awaitTask(service.removePresenter(id, "t"))));
        QVERIFY(failureOf<InvalidRequest>(awaitTask(service.movePresenter(id, std::nullopt, "t"))));
        QVERIFY(failureOf<InvalidRequest>(awaitTask(service.launchEvent(id, "t"))));
    }
    // The count has not moved, so none of the nine refused calls reached the server.
    QCOMPARE(server.requests().size(), 3);
}

QTEST_GUILESS_MAIN(TestLineupAPIService)
#include "TestLineupAPIService.moc"
