/*
 * Checks how one scene is derived from three models: the lineup, the web stream and the host's own
 * capture. The table sets their fields directly and compares the result with a whole expected
 * scene, covering which source wins when several could apply. The second test reads the scene
 * inside a tracking scope, then changes one source at a time and expects exactly one notice, even
 * from a source that did not affect the outcome.
 */
#include "Core/TrackingScope.h"
#include "FakeCaptureBackend.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/VenueScene.h"
#include "Features/Venue/VenueStreamModel.h"
#include "TestClock.h"

#include <QTest>

#include <functional>

using namespace Zadizo;
using namespace Zadizo::Test;

using Feed = VenueStreamModel::Feed;
using Leg = LineupSnapshot::LivePitch::Leg;
using Status = EventWire::Status;

namespace {

// The join code and address are filled in even when audienceJoining is false. A holding scene
// without a join block therefore shows that the flag decides, not a missing code.
EventWire anEvent(Status status, bool audienceJoining = false, std::optional<QString> sponsor = std::nullopt)
{
    EventWire e;
    e.id = QStringLiteral("e1");
    e.name = QStringLiteral("Demo night");
    e.status = status;
    e.audienceJoining = audienceJoining;
    e.joinCode = QStringLiteral("ABCD1234");
    e.joinUrl = QStringLiteral("https://example.test/j/ABCD1234");
    e.sponsor = std::move(sponsor);
    return e;
}

// Name and e-mail are both optional so that rows can try each fallback for the text shown.
LineupSnapshot::Presenter person(const QString& id, std::optional<QString> name, std::optional<QString> email)
{
    LineupSnapshot::Presenter p;
    p.id = id;
    p.name = std::move(name);
    p.email = std::move(email);
    p.status = LineupSnapshot::Presenter::Status::presenting;
    p.link = QStringLiteral("https://example.test/p/") + id;
    return p;
}

LineupSnapshot::LivePitch pitch(const QString& presenterId, Leg leg)
{
    LineupSnapshot::LivePitch l;
    l.presenterId = presenterId;
    l.startedAt = QStringLiteral("2026-12-19T19:00:00.000Z");
    l.leg = leg;
    return l;
}

// The three models the scene reads, with nothing behind them: the fields are set directly.
struct Models
{
    // The order of these members matters: lineup is initialised with clock and capture with
    // backend, so each must come after what it uses.
    TestClock clock;
    LineupModel lineup{nullptr, nullptr, clock};
    // The page factory yields a null pointer, so the stream has no page behind it and its feed is
    // whatever the test assigns.
    VenueStreamModel stream{[](VenuePage::Hooks) { return std::unique_ptr<VenuePage>(); }};
    FakeCaptureBackend backend;
    MyScreenCapture capture{backend};

    // Derives the scene anew on each call, from the fields as they stand. Called inside a tracking
    // scope, it is also what gets the sources recorded.
    VenueScene scene() const { return VenueScene::current(lineup, stream, capture); }
};

} // namespace

class TestVenueScene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void table();
    void everySourceIsReadWhateverTheOutcome();
};

void TestVenueScene::table()
{
    // All three share the id p1, so a row can swap one for another and keep the same pitch.
    const auto ada = person(QStringLiteral("p1"), QStringLiteral("Ada"), QStringLiteral("ada@example.test"));
    const auto mailOnly = person(QStringLiteral("p1"), std::nullopt, QStringLiteral("ada@example.test"));
    const auto nameless = person(QStringLiteral("p1"), std::nullopt, std::nullopt);
    // Has to equal the code and address that anEvent() fills in, as the scenes are compared by
    // value.
    const VenueScene::Join join{QStringLiteral("ABCD1234"),
                                QStringLiteral("https://example.test/j/ABCD1234")};
    // The optional parts are, in order, the join block, the name of a presenter awaited back, and
    // the sponsor. Left out, each expects the scene to have none.
    const auto holding = [](std::optional<VenueScene::Join> j = std::nullopt,
                            std::optional<QString> reconnecting = std::nullopt,
                            std::optional<QString> sponsor = std::nullopt) {
        return VenueScene::holding(QStringLiteral("Demo night"), j, reconnecting, sponsor);
    };
    // The last argument marks the picture as frozen: true is expected for a stalled feed, false
    // for a playing one.
    const auto stream = [](const QString& name, bool lost) {
        return VenueScene::feed(VenueScene::Feed::stream, name, lost);
    };

    // Everything before scene is input, copied field by field into a fresh set of models.
    struct Row
    {
        const char* name;
        std::optional<EventWire> event;
        bool youOnStage;
        QList<LineupSnapshot::Presenter> presenters;
        std::optional<LineupSnapshot::LivePitch> live;
        bool active;
        Feed feed;
        VenueScene scene;
    };
    // Several rows set more than one source, to pin down which wins. The first has the host on
    // stage with an active capture and a playing pitch, yet expects the curtain because there is
    // no event. With a live event the same inputs give the host's own feed, and only with the host
    // off stage does the presenter's stream show. That stream also needs a leg that is neither
    // none nor ended, and a presenter found in the lineup: p9 against a lineup of p1 gives plain
    // holding.
    const Row rows[] = {
        {"no event, whatever else holds",
         std::nullopt,
         true,
         {ada},
         pitch("p1", Leg::up),
         true,
         Feed::playing,
         VenueScene::curtain()},
        {"a draft",
         anEvent(Status::draft),
         false,
         {ada},
         pitch("p1", Leg::up),
         false,
         Feed::playing,
         VenueScene::curtain()},
        {"an ended event",
         anEvent(Status::ended),
         true,
         {},
         std::nullopt,
         true,
         Feed::off,
         VenueScene::curtain()},
        {"interrupted, nobody on stage, no audience join",
         anEvent(Status::interrupted, false, "Acme"),
         false,
         {},
         std::nullopt,
         false,
         Feed::off,
         holding(std::nullopt, std::nullopt, QStringLiteral("Acme"))},
        {"live with audience join",
         anEvent(Status::live, true),
         false,
         {},
         std::nullopt,
         false,
         Feed::off,
         holding(join)},
        {"the host on stage before the picker delivered",
         anEvent(Status::live),
         true,
         {},
         std::nullopt,
         false,
         Feed::off,
         holding()},
        {"the host's capture wins over a recorded pitch",
         anEvent(Status::live, true),
         true,
         {ada},
         pitch("p1", Leg::up),
         true,
         Feed::playing,
         VenueScene::feed(VenueScene::Feed::capture, "You", false)},
        {"leg none, whatever the feed says",
         anEvent(Status::live),
         false,
         {ada},
         pitch("p1", Leg::none),
         false,
         Feed::playing,
         holding()},
        {"leg ended, whatever the feed says",
         anEvent(Status::live),
         false,
         {ada},
         pitch("p1", Leg::ended),
         false,
         Feed::playing,
         holding()},
        {"the live presenter is not in the lineup",
         anEvent(Status::live),
         false,
         {ada},
         pitch("p9", Leg::up),
         false,
         Feed::playing,
         holding()},
        {"playing",
         anEvent(Status::live),
         false,
         {ada},
         pitch("p1", Leg::up),
         false,
         Feed::playing,
         stream("Ada", false)},
        {"a leg the service reports lost still shows its picture",
         anEvent(Status::live),
         false,
         {ada},
         pitch("p1", Leg::lost),
         false,
         Feed::playing,
         stream("Ada", false)},
        {"stalled: frozen under the lost mark",
         anEvent(Status::live),
         false,
         {ada},
         pitch("p1", Leg::up),
         false,
         Feed::stalled,
         stream("Ada", true)},
        {"cut: holding while the presenter is awaited back",
         anEvent(Status::interrupted, true, "Acme"),
         false,
         {ada},
         pitch("p1", Leg::up),
         false,
         Feed::lost,
         holding(join, QStringLiteral("Ada"), "Acme")},
        {"nothing painting yet",
         anEvent(Status::live),
         false,
         {ada},
         pitch("p1", Leg::up),
         false,
         Feed::off,
         holding()},
        {"no name: the e-mail",
         anEvent(Status::live),
         false,
         {mailOnly},
         pitch("p1", Leg::up),
         false,
         Feed::playing,
         stream("ada@example.test", false)},
        {"neither name nor e-mail: the empty text",
         anEvent(Status::live),
         false,
         {nameless},
         pitch("p1", Leg::up),
         false,
         Feed::stalled,
         stream("", true)},
    };
    for (const auto& row : rows) {
        // New models for each row, so no field or state carries over from the one before.
        Models m;
        m.lineup.event = row.event;
        m.lineup.youOnStage = row.youOnStage;
        m.lineup.presenters = row.presenters;
        m.lineup.livePitch = row.live;
        m.capture.active = row.active;
        m.stream.feed = row.feed;
        QVERIFY2(m.scene() == row.scene, row.name);
    }
}

// A reader that derived the scene is told of a change in any source, also in one that did not decide it.
void TestVenueScene::everySourceIsReadWhateverTheOutcome()
{
    // One change for each tracked field the scene depends on. The two flags are flipped, not set,
    // because the outcomes below start them at both values and an assignment could leave one as it
    // was.
    const std::function<void(Models&)> changes[] = {
        [](Models& m) { m.lineup.event = anEvent(Status::ended); },
        [](Models& m) { m.lineup.youOnStage = !m.lineup.youOnStage.peek(); },
        [](Models& m) { m.lineup.presenters = {person("p2", QStringLiteral("Bo"), std::nullopt)}; },
        [](Models& m) { m.lineup.livePitch = pitch("p2", Leg::none); },
        [](Models& m) { m.capture.active = !m.capture.active.peek(); },
        [](Models& m) { m.stream.feed = Feed::lost; },
    };
    // Starting points that end in different branches. The curtain is settled by the missing event
    // alone, so a derivation that returned early there would never read the stream or the capture,
    // and their changes would go unnoticed.
    struct Outcome
    {
        const char* name;
        std::optional<EventWire> event;
        bool youOnStage;
        bool active;
    };
    const Outcome outcomes[] = {
        {"curtain", std::nullopt, false, false},
        {"the host's own feed", anEvent(Status::live), true, true},
        {"holding", anEvent(Status::live), false, false},
    };
    for (const auto& outcome : outcomes) {
        // Three outcomes by six changes make 18 cases, each on its own models, so an earlier
        // change cannot add a notice.
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            Models m;
            m.lineup.event = outcome.event;
            m.lineup.youOnStage = outcome.youOnStage;
            m.capture.active = outcome.active;
            int notices = 0;
            // Created after the starting fields are set, so those assignments do not count as
            // notices.
            TrackingScope scope([&] { ++notices; });
            // The result is dropped because only the reads made on the way matter. They must
            // happen before the change, or there would be nothing to be told about.
            scope.read([&] { (void)m.scene(); });
            changes[i](m);
            // Zero notices would mean that the source was not read, and more than one that a
            // single change was reported repeatedly. The index in the message counts from 0, so
            // change 2 is the one to the presenters.
            QVERIFY2(notices == 1, qPrintable(QStringLiteral("%1, change %2").arg(outcome.name).arg(i)));
        }
    }
}

// No widget is created here, so the test runs without a GUI application and needs no display.
QTEST_GUILESS_MAIN(TestVenueScene)
#include "TestVenueScene.moc"
