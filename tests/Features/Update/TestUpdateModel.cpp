/*
 * Checks how the update model compares versions, builds the manifest address, turns an answer into
 * its required and available fields, and opens a download. Functions ending in _data supply rows
 * to the test of the same name, whose QFETCH calls must match the column names. Tests that need a
 * model build a Fixture, queue replies on its scripted server, await checkIfDue() and then look at
 * the fields, the requests received and the change notices.
 */
#include "AwaitTask.h"
#include "Core/TrackingScope.h"
#include "FakeUrlOpener.h"
#include "Features/Update/UpdateModel.h"
#include "ScriptedServer.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;
using Release = UpdateModel::Release;
using MaybeRelease = std::optional<Release>;

namespace {

// Replies are queued under the path alone; the platform query the model adds appears only in the
// request's target.
const QByteArray manifestPath = "/v3/native/version";

// The arguments are pasted into the JSON unescaped, so a quote or backslash in one would break the
// body. The notes key has no counterpart in Release.
QByteArray manifest(const char* version, const char* minimum,
                    const char* url = "https://dl.example.test/zadizo")
{
    return QByteArray(R"({"version":")") + version + R"(","minimumVersion":")" + minimum + R"(","url":")" +
           url + R"(","notes":"ignored"})";
}

Release release(const char* version, const char* url = "https://dl.example.test/zadizo")
{
    return Release{QString::fromLatin1(version), QUrl(QString::fromLatin1(url))};
}

// Member order matters: the model is constructed from the server, network and opener, so they come
// first and outlive it. The scope is last and goes first, before the counter and the model its
// callbacks use.
struct Fixture
{
    explicit Fixture(std::optional<QString> running = QStringLiteral("1.2.0"),
                     std::chrono::milliseconds transferTimeout = UpdateModel::defaultTransferTimeout)
        : model(server.url(), &network, opener, std::move(running), transferTimeout)
    {
        watch();
    }
    // Counts from here whether either field notifies.
    void watch()
    {
        // May be called again at any point: the count restarts and a new scope replaces the old
        // one, so earlier changes are left out.
        notices = 0;
        scope = std::make_unique<TrackingScope>([this] { ++notices; });
        // The values are thrown away; reading them inside the scope is what ties it to both
        // fields.
        scope->read([this] {
            (void)model.available();
            (void)model.required();
        });
    }
    ScriptedServer server;
    QNetworkAccessManager network;
    FakeUrlOpener opener;
    UpdateModel model;
    int notices = 0;
    std::unique_ptr<TrackingScope> scope;
};

} // namespace

class TestUpdateModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isNewer_data();
    void isNewer();
    void manifestURL_data();
    void manifestURL();
    void check_data();
    void check();
    void redirectsStayOnTheOrigin();
    void checksInFlightAreNotQueued();
    void hungFetchGivesWayToTheNextCheck();
    void noVersionNoCheck();
    void openDownload_data();
    void openDownload();
};

void TestUpdateModel::isNewer_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("older");
    // a is newer than b; b is newer than a
    QTest::newRow("numeric, not textual") << "1.10"
                                          << "1.9" << true << false;
    QTest::newRow("leading v") << "v2.0"
                               << "1.9.9" << true << false;
    // Every v at either end goes, which leaves 1.2 on both sides.
    QTest::newRow("v on both ends") << "vv1.2v"
                                    << "1.2" << false << false;
    QTest::newRow("missing positions are zero") << "1.0"
                                                << "1" << false << false;
    // Dropping the empty piece gives 1.2; counting it as zero would give 1.0.2, which is older.
    QTest::newRow("empty pieces dropped") << "1..2"
                                          << "1.2" << false << false;
    // The piece "3-beta" is not a whole number and counts as 0, so this compares 1.2.0 with 1.2.1.
    QTest::newRow("pre-release tag is zero") << "1.2.3-beta"
                                             << "1.2.1" << false << true;
    QTest::newRow("letters are zero") << "1.2.beta"
                                      << "1.2.0" << false << false;
    // "V3" as a piece is not a number, so 0 is compared with 0.1.
    QTest::newRow("capital V is not stripped") << "V3"
                                               << "0.1" << false << true;
    QTest::newRow("signs") << "1.+2"
                           << "1.-2" << true << false;
    // This number is one above the largest signed 64-bit value, so the piece becomes 0 and 1.0 is
    // older than 1.1. The next row, at the limit itself, still parses.
    QTest::newRow("overflow is zero") << "1.9223372036854775808"
                                      << "1.1" << false << true;
    QTest::newRow("int64 max") << "1.9223372036854775807"
                               << "1.1" << true << false;
    QTest::newRow("sign alone is zero") << "1.+"
                                        << "1.0" << false << false;
    QTest::newRow("spaces are zero") << "1. 2"
                                     << "1.0" << false << false;
}

void TestUpdateModel::isNewer()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, newer);
    QFETCH(bool, older);
    QCOMPARE(UpdateModel::isNewer(a, b), newer);
    // Asking in both directions separates equal versions, where both answers are false, from older
    // ones.
    QCOMPARE(UpdateModel::isNewer(b, a), older);
}

void TestUpdateModel::manifestURL_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("manifest");
    QTest::newRow("no path") << "https://api.example.test"
                             << "https://api.example.test/v3/native/version?platform=mac";
    QTest::newRow("path") << "https://example.test/api"
                          << "https://example.test/api/v3/native/version?platform=mac";
    // The base's trailing slash must not turn into a double slash before v3.
    QTest::newRow("path with slash") << "http://127.0.0.1:8787/"
                                     << "http://127.0.0.1:8787/v3/native/version?platform=mac";
}

void TestUpdateModel::manifestURL()
{
    QFETCH(QString, base);
    QFETCH(QString, manifest);
    QCOMPARE(UpdateModel::manifestURL(QUrl(base)).toString(), manifest);
}

void TestUpdateModel::check_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QList<ScriptedReply>>("replies");
    QTest::addColumn<MaybeRelease>("requiredBefore");
    QTest::addColumn<MaybeRelease>("availableBefore");
    QTest::addColumn<MaybeRelease>("required");
    QTest::addColumn<MaybeRelease>("available");

    const auto ok = [](QByteArray body) {
        return QList<ScriptedReply>{ScriptedReply::json(200, std::move(body))};
    };
    const MaybeRelease none;
    // No manifest in the rows carries 1.2.5, so finding it afterwards proves a field was left
    // alone, and its absence that the field was cleared or replaced.
    const MaybeRelease old = release("1.2.5");

    QTest::newRow("newer available") << "1.2.0" << ok(manifest("1.3.0", "1.0")) << none << none << none
                                     << MaybeRelease(release("1.3.0"));
    // The latest version travels with a requirement, not the minimum.
    QTest::newRow("below the minimum")
        << "1.0.9" << ok(manifest("1.3.0", "1.1")) << none << old << MaybeRelease(release("1.3.0")) << none;
    // v1.1.0 and 1.1 compare as equal, so running 1.1 is neither below the minimum nor behind the
    // latest, and the earlier requirement is cleared.
    QTest::newRow("at the minimum and the latest")
        << "1.1" << ok(manifest("v1.1.0", "1.1")) << old << none << none << none;
    QTest::newRow("newer than the latest")
        << "2.0" << ok(manifest("1.3.0", "1.0")) << none << old << none << none;
    // The body decides, not the HTTP status.
    QTest::newRow("404 with a manifest body is used")
        << "1.2.0" << QList<ScriptedReply>{ScriptedReply::json(404, manifest("1.4", "1.0"))} << none << none
        << none << MaybeRelease(release("1.4"));
    // Version and url are fine here, yet without the minimumVersion key the whole manifest is
    // ignored.
    QTest::newRow("snake-case minimum changes nothing")
        << "1.2.0"
        << ok(R"({"version":"1.3.0","minimum_version":"1.0","url":"https://dl.example.test/zadizo"})") << none
        << old << none << old;
    QTest::newRow("url not a URL changes nothing")
        << "1.2.0" << ok(manifest("1.3.0", "1.0", "https://exa mple/%zz")) << none << old << none << old;
    QTest::newRow("not JSON changes nothing") << "1.2.0" << ok("<html>") << none << old << none << old;
    // Two drops are queued so that a second attempt at the same request would fail as well.
    QTest::newRow("connection dropped changes nothing")
        << "1.2.0" << QList<ScriptedReply>{ScriptedReply::drop(), ScriptedReply::drop()} << none << old
        << none << old;
}

void TestUpdateModel::check()
{
    QFETCH(QString, running);
    QFETCH(QList<ScriptedReply>, replies);
    QFETCH(MaybeRelease, requiredBefore);
    QFETCH(MaybeRelease, availableBefore);
    QFETCH(MaybeRelease, required);
    QFETCH(MaybeRelease, available);

    Fixture f(running);
    for (const auto& reply : replies)
        f.server.enqueue("GET", manifestPath, reply);
    // The starting values are set before watch() is called again, so that setting them does not
    // count as a notice.
    f.model.required = requiredBefore;
    f.model.available = availableBefore;
    f.watch();

    QVERIFY(awaitTask(f.model.checkIfDue()));
    QCOMPARE(f.model.required.peek(), required);
    QCOMPARE(f.model.available.peek(), available);
    const bool changed = required != requiredBefore || available != availableBefore;
    // One notice is expected even when both fields change, as in the row "below the minimum",
    // where available is cleared and required is set.
    QCOMPARE(f.notices, changed ? 1 : 0);

    const auto& request = f.server.requests().first();
    QCOMPARE(request.method + ' ' + request.target, QByteArray("GET /v3/native/version?platform=mac"));
    QCOMPARE(request.headerCount("Authorization"), 0);
}

void TestUpdateModel::redirectsStayOnTheOrigin()
{
    Fixture f;
    ScriptedServer elsewhere;
    // Following the redirect would be visible twice: as a request here, and as a requirement,
    // since 1.2.0 is below a minimum of 9.0.
    elsewhere.setDefault(ScriptedReply::json(200, manifest("9.0", "9.0")));
    f.server.enqueue(
        "GET", manifestPath,
        ScriptedReply::json(302).withHeader("Location", elsewhere.url().toEncoded() + manifestPath));
    QVERIFY(awaitTask(f.model.checkIfDue()));
    QCOMPARE(elsewhere.requests().size(), 0);
    QCOMPARE(f.model.required.peek(), MaybeRelease());
}

void TestUpdateModel::checksInFlightAreNotQueued()
{
    Fixture f;
    // The delay keeps the first request unanswered while the second call is made. That call must
    // still finish, but without a request of its own.
    f.server.setDefault(ScriptedReply::json(200, manifest("1.3.0", "1.0")).after(100ms));
    auto first = f.model.checkIfDue();
    auto second = f.model.checkIfDue();
    QVERIFY(awaitTask(std::move(first)));
    QVERIFY(awaitTask(std::move(second)));
    QCOMPARE(f.server.requests().size(), 1);
    // Once the answer is in, the next call asks again; an equal answer stays silent.
    f.watch();
    QVERIFY(awaitTask(f.model.checkIfDue()));
    QCOMPARE(f.server.requests().size(), 2);
    QCOMPARE(f.notices, 0);
}

void TestUpdateModel::hungFetchGivesWayToTheNextCheck()
{
    // The short transfer timeout ends the stalled fetch, well inside the 10 s allowed for awaiting
    // each check.
    Fixture f(QStringLiteral("1.2.0"), 200ms);
    f.server.enqueue("GET", manifestPath, ScriptedReply::stall());
    f.server.enqueue("GET", manifestPath, ScriptedReply::json(200, manifest("1.3.0", "1.0")));
    QVERIFY(awaitTask(f.model.checkIfDue(), 10s));
    // A timeout completes the check normally and leaves the field empty.
    QCOMPARE(f.model.available.peek(), MaybeRelease());
    // The timed-out fetch no longer counts as one in flight.
    QVERIFY(awaitTask(f.model.checkIfDue(), 10s));
    QCOMPARE(f.server.requests().size(), 2);
    QCOMPARE(f.model.available.peek(), MaybeRelease(release("1.3.0")));
}

void TestUpdateModel::noVersionNoCheck()
{
    Fixture f(std::nullopt);
    QVERIFY(awaitTask(f.model.checkIfDue()));
    // Gives a request sent late time to reach the server before the count is taken as zero.
    QTest::qWait(50);
    QCOMPARE(f.server.requests().size(), 0);
    // A missing version has to be passed in for this test, as the build itself does report one.
    QVERIFY(UpdateModel::buildVersion().has_value());
}

void TestUpdateModel::openDownload_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://dl.example.test/zadizo.deb" << true;
    QTest::newRow("http") << "http://127.0.0.1:8787/zadizo.deb" << true;
    // QUrl lower-cases the scheme when parsing, so this counts as https.
    QTest::newRow("upper-case scheme") << "HTTPS://dl.example.test/" << true;
    QTest::newRow("file") << "file:///usr/bin/xterm" << false;
    QTest::newRow("custom scheme") << "zadizo-helper://run?cmd=rm" << false;
    // An accepted scheme is not enough; the address also needs a host.
    QTest::newRow("no host") << "https:///nowhere" << false;
}

void TestUpdateModel::openDownload()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    Fixture f;
    f.model.downloadRefused = !opened; // the flag must follow the last call, both ways
    f.model.openDownload(Release{"1.3", QUrl(url)});
    QCOMPARE(f.opener.opened.size(), opened ? 1 : 0);
    QCOMPARE(f.model.downloadRefused.peek(), !opened);
}

QTEST_GUILESS_MAIN(TestUpdateModel)
#include "TestUpdateModel.moc"
