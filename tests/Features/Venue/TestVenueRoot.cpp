/*
 * Builds the venue's root widget over directly set models and checks which layers show above the
 * web view. Evening prepares event, stage and feed, its root() makes the widget, and layersOf()
 * turns the visible children into a list of names to compare. The table checks scenes at rest,
 * while two further tests change the models under a living root, settle, and then move the clock
 * past the fades. The last test saves two renders.
 */
#include "Features/Venue/NameCardModel.h"
#include "Features/Venue/VenueOverlay.h"
#include "Features/Venue/VenueRoot.h"
#include "Features/Venue/VenueView.h"
#include "PanelFixture.h"
#include "VenueRender.h"

#include <QPainter>
#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;
using Feed = VenueStreamModel::Feed;

namespace {

// Where the web view would be: a slide, so what lies over it shows in a picture.
class StandInStream final : public QWidget
{
public:
    explicit StandInStream(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("VenueStreamView"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        slide(painter, QSizeF(size()));
    }
};

// Who is on stage: presenter puts a live pitch into the snapshot, while you sets the host's flag
// and an active capture on the models.
enum class Stage { nobody, presenter, you };

struct Evening
{
    Panel panel;
    // Initialised with the panel's clock, so it must stay declared after panel.
    NameCardModel nameCard{8s, panel.clock};

    // Without a status the snapshot has no event at all, and joining is then ignored.
    Evening(std::optional<EventWire::Status> status, bool joining, Stage stage, Feed feed = Feed::off)
    {
        LineupSnapshot snapshot;
        if (status) {
            snapshot.event = anEvent(*status);
            snapshot.event->audienceJoining = joining;
        }
        // Carol is in the lineup whoever is on stage; only the live pitch below makes her the one
        // presenting.
        snapshot.presenters = {wirePresenter(QStringLiteral("p1"), QStringLiteral("Carol"), std::nullopt)};
        if (stage == Stage::presenter)
            snapshot.live = pitch(QStringLiteral("p1"));
        panel.deliver(std::move(snapshot));
        panel.stream.feed = feed;
        // The snapshot built above says nothing of the host, so these two fields are set on the
        // models themselves, after the delivery.
        if (stage == Stage::you) {
            panel.lineup.youOnStage = true;
            panel.capture.active = true;
        }
    }

    std::unique_ptr<VenueRoot> root()
    {
        auto root =
            std::make_unique<VenueRoot>(panel.lineup, panel.capture, panel.stream, panel.model, nameCard,
                                        [](QWidget* parent) { return new StandInStream(parent); });
        root->resize(960, 540);
        root->show();
        return root;
    }
};

// The layers shown over the web view, back to front, by name; the web view itself must show in every case.
QStringList layersOf(const VenueRoot& root)
{
    QStringList shown;
    // A missing or hidden web view adds a text that no expected list contains, so each comparison
    // also checks the web view.
    const auto* stream = root.findChild<QWidget*>(QStringLiteral("VenueStreamView"));
    if (!stream || !stream->isVisibleTo(&root))
        shown << QStringLiteral("web view hidden");
    // Names come out in this array's order, whatever the widgets' actual stacking, so expected
    // lists must be written in the same order. A layer that was never created is left out just
    // like a hidden one.
    for (const char* name :
         {"screenCaptureView", "VenueView", "LostMark", "NameCard", "JoinMark", "JoinCard"}) {
        const auto* layer = root.findChild<QWidget*>(QLatin1String(name));
        if (layer && layer->isVisibleTo(&root))
            shown << QLatin1String(name);
    }
    return shown;
}

} // namespace

class TestVenueRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layersByScene();
    void joinMarkMakesWayForTheCard();
    void sceneChangesFollow();
    void pictures();
};

void TestVenueRoot::layersByScene()
{
    using S = EventWire::Status;
    // The fields up to nameCardUp set the scene up; layers is the list expected from layersOf().
    struct Row
    {
        const char* name;
        std::optional<S> event;
        bool joining;
        Stage stage;
        Feed feed;
        bool joinShowing;
        bool nameCardUp;
        QStringList layers;
    };
    // Neighbouring rows differ in little, to show what decides. With a presenter's picture playing
    // and the name card up, the join mark shows beside it; setting joinShowing turns {"NameCard",
    // "JoinMark"} into {"NameCard", "JoinCard"}. With joining false and no card asked for, neither
    // join layer appears.
    const Row rows[] = {
        {"no event, the code asked for",
         std::nullopt,
         false,
         Stage::nobody,
         Feed::off,
         true,
         false,
         {"VenueView"}},
        {"an ended event: the card over the curtain",
         S::ended,
         true,
         Stage::nobody,
         Feed::off,
         true,
         false,
         {"VenueView", "JoinCard"}},
        {"holding with its join block: no card",
         S::live,
         true,
         Stage::nobody,
         Feed::off,
         true,
         false,
         {"VenueView"}},
        {"holding without a join block: the card",
         S::interrupted,
         false,
         Stage::nobody,
         Feed::off,
         true,
         false,
         {"VenueView", "JoinCard"}},
        {"a name card over holding stays down",
         S::live,
         true,
         Stage::presenter,
         Feed::off,
         false,
         true,
         {"VenueView"}},
        {"a playing picture with the mark",
         S::live,
         true,
         Stage::presenter,
         Feed::playing,
         false,
         false,
         {"JoinMark"}},
        {"a playing picture, the audience not joining",
         S::live,
         false,
         Stage::presenter,
         Feed::playing,
         false,
         false,
         {}},
        {"a playing picture with its name card",
         S::live,
         true,
         Stage::presenter,
         Feed::playing,
         false,
         true,
         {"NameCard", "JoinMark"}},
        {"a playing picture under the card",
         S::live,
         true,
         Stage::presenter,
         Feed::playing,
         true,
         true,
         {"NameCard", "JoinCard"}},
        {"a frozen picture", S::live, true, Stage::presenter, Feed::stalled, false, true, {"LostMark"}},
        {"a cut picture is holding with the pill",
         S::live,
         true,
         Stage::presenter,
         Feed::lost,
         false,
         false,
         {"VenueView"}},
        {"the host's own screen",
         S::live,
         true,
         Stage::you,
         Feed::off,
         false,
         true,
         {"screenCaptureView", "JoinMark"}},
        {"the host's own screen under the card",
         S::live,
         true,
         Stage::you,
         Feed::off,
         true,
         false,
         {"screenCaptureView", "JoinCard"}},
    };
    // Each row gets a fresh Evening, and the join and name cards are set before the root is built.
    // Nothing settles or moves the clock afterwards, so the layers have to be right straight from
    // construction.
    for (const Row& row : rows) {
        Evening evening(row.event, row.joining, row.stage, row.feed);
        if (row.joinShowing)
            evening.panel.model.showJoin();
        if (row.nameCardUp)
            evening.nameCard.sync(QStringLiteral("p1 19:00"), QStringLiteral("Carol"), true);
        const auto root = evening.root();
        const QStringList layers = layersOf(*root);
        // The message names the row and the layers found, since a bare comparison in a loop would
        // not tell which row failed.
        QVERIFY2(layers == row.layers, qPrintable(QStringLiteral("%1: %2").arg(row.name, layers.join(", "))));
    }
}

// The corner mark fades out while the card is up and back when the card goes; neither takes the pointer.
void TestVenueRoot::joinMarkMakesWayForTheCard()
{
    Evening evening(EventWire::Status::live, true, Stage::presenter, Feed::playing);
    const auto root = evening.root();
    auto* mark = root->findChild<VenueOverlay*>(QStringLiteral("JoinMark"));
    auto* card = root->findChild<VenueOverlay*>(QStringLiteral("JoinCard"));
    QVERIFY(mark->isVisible());
    for (auto* overlay : {mark, card})
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    evening.panel.model.showJoin();
    TestClock::settle();
    // Half of the mark's 150 ms fade, so its opacity must lie strictly between the ends. The next
    // 100 ms bring it to 175 ms, past the end.
    evening.panel.clock.advance(75ms);
    QVERIFY(mark->isVisible() && mark->opacity() > 0 && mark->opacity() < 1);
    evening.panel.clock.advance(100ms);
    QVERIFY(!mark->isVisible());
    QVERIFY(card->isVisible());

    evening.panel.clock.advance(30s);
    // Asks shown() because isVisible() can still be true while an overlay fades out. The 200 ms
    // that follow cover both the card's fade out and the mark's shorter fade in.
    QVERIFY(!card->shown());
    evening.panel.clock.advance(200ms);
    QCOMPARE(layersOf(*root), QStringList{"JoinMark"});
    QCOMPARE(mark->opacity(), 1.0);
}

// One root follows the evening as it goes: holding, a presenter's picture, its stall, the cut.
void TestVenueRoot::sceneChangesFollow()
{
    // The audience is not joining here, so the join mark stays out of the lists below.
    Evening evening(EventWire::Status::live, false, Stage::nobody);
    const auto root = evening.root();
    auto* view = root->findChild<VenueView*>(QStringLiteral("VenueView"));
    QVERIFY(view->scene().asHolding());

    // The same presenter as before, now with a live pitch, so the stage fills without a new root.
    evening.panel.deliver({anEvent(),
                           {wirePresenter(QStringLiteral("p1"), QStringLiteral("Carol"), std::nullopt)},
                           {},
                           {},
                           {},
                           pitch(QStringLiteral("p1"))});
    // Set before the settle, so the pitch and its playing picture are both in place when the
    // layers are read. The empty list means that the web view shows with nothing over it.
    evening.panel.stream.feed = Feed::playing;
    TestClock::settle();
    QCOMPARE(layersOf(*root), QStringList{});

    evening.panel.stream.feed = Feed::stalled;
    TestClock::settle();
    // Outlasts the lost mark's 200 ms fade. After the cut below, the same step gives the mark time
    // to fade out again.
    evening.panel.clock.advance(250ms);
    QCOMPARE(layersOf(*root), QStringList{"LostMark"});
    QCOMPARE(root->findChild<NamedOverlay*>(QStringLiteral("LostMark"))->name(), QStringLiteral("Carol"));

    evening.panel.stream.feed = Feed::lost;
    TestClock::settle();
    evening.panel.clock.advance(250ms);
    QCOMPARE(layersOf(*root), QStringList{"VenueView"});
    // Compares the whole scene: no join block, as the audience is not joining, and Carol as the
    // one awaited back.
    QCOMPARE(view->scene(),
             VenueScene::holding(QStringLiteral("Demo night"), std::nullopt, QStringLiteral("Carol")));
}

void TestVenueRoot::pictures()
{
    {
        Evening evening(EventWire::Status::live, true, Stage::nobody);
        const auto root = evening.root();
        // Checks only that the render was saved; the pixels are not compared with anything. Each
        // block closes its own root and models before the next one starts.
        QVERIFY(saveRender(root->grab().toImage(), QStringLiteral("venue-window-holding.png")));
    }
    {
        Evening evening(EventWire::Status::live, true, Stage::presenter, Feed::stalled);
        const auto root = evening.root();
        // The frozen picture needs no clock step here, because a root built on a stalled feed
        // shows its lost mark at once.
        QVERIFY(saveRender(root->grab().toImage(), QStringLiteral("venue-window-lost-mark.png")));
    }
}

QTEST_MAIN(TestVenueRoot)

#include "TestVenueRoot.moc"
