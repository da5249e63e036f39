/*
 * Runs the screen preview and the venue pill over one shared panel fixture and checks what each
 * shows. A test changes the fixture (displays, lineup, event), calls TestClock::settle(), then
 * reads the child widgets by object name through the helpers of Views. Both views draw from the
 * same PanelState, so one change is checked in the card or miniature and in the pill's menu
 * together. Clicks and menu entries are triggered on the real widgets, and their effect is read
 * back from the venue model and from the beats on the fixture's socket.
 */
#include "Core/BoundRender.h"
#include "DesignSystem/PanelGroup.h"
#include "DesignSystem/StyledButton.h"
#include "Features/ControlPanel/ScreenPreview.h"
#include "Features/ControlPanel/VenueStatusPill.h"
#include "PanelFixture.h"
#include "PanelViewProbe.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;

namespace {

// The preview and the pill over one panel model, each bound as the panel's root will bind them.
struct Views
{
    Panel panel;
    // Declared after the panel so that it is destroyed first: the views are children of this frame
    // and were built on the panel's model, which has to be there until they are gone.
    QWidget frame;
    ScreenPreview* preview;
    VenueStatusPill* pill;

    Views()
    {
        // The preview in its group as the panel holds it, the pill under it.
        auto* column = new QVBoxLayout(&frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        preview = new ScreenPreview(panel.model);
        pill = new VenueStatusPill(panel.model);
        auto* group = new PanelGroup;
        auto* inset = new QWidget;
        auto* insetLine = new QHBoxLayout(inset);
        insetLine->setContentsMargins(8, 0, 8, 0);
        insetLine->addWidget(preview);
        group->addRow(inset);
        column->addWidget(group);
        column->addWidget(pill, 0, Qt::AlignHCenter);
        // One state is read per run and handed to both views, so preview and pill can't disagree
        // within a render. The function holds this object's address, so a Views has to stay where
        // it was built.
        bindRender(frame, [this] {
            const PanelState state = panel.model.state();
            preview->render(state);
            pill->render(state);
        });
        layOut(frame);
    }

    // Searches the whole tree under the frame by object name and type, and gives null when nothing
    // matches both.
    template<class T = QWidget> T* find(const char* name) const
    {
        return frame.findChild<T*>(QLatin1String(name));
    }
    // The frame is never shown here, so plain isVisible() would be false throughout. isVisibleTo()
    // asks whether the widget would appear if the frame did. A widget that doesn't exist counts as
    // not showing.
    bool showing(const char* name) const
    {
        const QWidget* widget = find(name);
        return widget && widget->isVisibleTo(&frame);
    }
    // A hidden or missing label reads as an empty string, so a row can expect "" for a line that
    // must not appear. The name has to belong to a QLabel, since the typed lookup is used without
    // a check.
    QString text(const char* name) const { return showing(name) ? find<QLabel>(name)->text() : QString(); }
    QString connectLabel() const
    {
        return showing("connectButton") ? find<StyledButton>("connectButton")->label() : QString();
    }
    // The menu as it reads: entries with a check mark end in " ✓", a divider is "-".
    QStringList menu() const
    {
        QStringList entries;
        // iconText() gives the text without its shortcut markers, so an action text of "R&&D"
        // reads "R&D" here.
        for (const QAction* action : pill->menu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("-")
                                              : action->iconText() + (action->icon().isNull() ? "" : " ✓"));
        return entries;
    }
    int beats() const { return int(panel.socket->last().beats.size()); }
    // Needs at least one beat on the socket, as back() has no meaning on an empty list.
    bool lastStage() const { return panel.socket->last().beats.back().stage; }
};

} // namespace

// Each test builds its own Views, so none depends on the order of the slots.
class TestScreenPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void byVenueState();
    void joinCardOverTheMiniature();
    void connectAndDisconnectReportTheStage();
    void namesWithAnAmpersand();
};

void TestScreenPreview::byVenueState()
{
    struct Row
    {
        const char* name;
        int externals;
        // A display's ID, not an index: with two externals the IDs are 2 and 3, so 3 picks the
        // second.
        std::optional<DisplayID> chosen;
        bool event;
        // The card's title, line, last line and button; empty while the miniature shows.
        QStringList card;
        QString pill;
        QStringList menu;
    };
    const Row rows[] = {
        {"none",
         0,
         std::nullopt,
         false,
         {"No venue screen", "Nothing is showing anywhere yet",
          "Select your venue screen here when it's connected", ""},
         "No venue screen",
         {}},
        {"none-lost",
         0,
         std::nullopt,
         true,
         {"Venue screen lost", "Presenters see “hang tight”", "Select your venue screen here when it's back",
          ""},
         "No venue screen",
         {}},
        {"detected",
         1,
         std::nullopt,
         false,
         {"No venue screen", "Nothing is showing anywhere yet", "", "Connect Display 2"},
         "No venue screen",
         {}},
        {"detected-lost",
         1,
         std::nullopt,
         true,
         {"Venue screen lost", "Presenters see “hang tight”", "", "Connect Display 2"},
         "No venue screen",
         {}},
        {"connected", 1, 2, true, {}, "Display 2", {"Disconnect"}},
        {"several", 2, 3, true, {}, "Display 3", {"Display 2", "Display 3 ✓", "-", "Disconnect"}},
    };
    for (const Row& row : rows) {
        // A fresh panel for each row keeps the event and screens of one row out of the next.
        Views v;
        if (row.event)
            v.panel.live();
        v.panel.screens(row.externals, row.chosen);
        TestClock::settle();

        // An empty card stands for the miniature: "connected" expects VenueMiniature showing and
        // NoScreen hidden, "detected" the reverse.
        const bool miniature = row.card.isEmpty();
        QVERIFY2(v.showing("VenueMiniature") == miniature && v.showing("NoScreen") == !miniature, row.name);
        QCOMPARE(v.showing("venueTag"), miniature);
        // The inner parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        if (!miniature)
            QCOMPARE((QStringList{v.text("noScreenTitle"), v.text("noScreenLine"), v.text("noScreenHint"),
                                  v.connectLabel()}),
                     row.card);
        // Checked in every row, so swapping card and miniature can't change the layout around
        // them.
        QCOMPARE(v.preview->size(), QSize(340, 192));

        QCOMPARE(v.showing("venueMenuPill"), !row.menu.isEmpty());
        QCOMPARE(v.showing("StatusPillStatic"), row.menu.isEmpty());
        // The expected menu also decides which of the two pills is read: the static one when there
        // is nothing to choose, the menu pill otherwise.
        const auto* shownPill = v.find(row.menu.isEmpty() ? "StatusPillStatic" : "venueMenuPill");
        QCOMPARE(shownPill->findChild<QLabel*>()->text(), row.pill);
        if (!row.menu.isEmpty()) {
            QCOMPARE(v.menu(), row.menu);
            QCOMPARE(v.find("venueMenuPill")
                         ->toolTip()
                         .contains("The venue screen. Click to switch screens or disconnect"),
                     true);
        }
        writePanelShot(v.frame, QStringLiteral("panel-preview-%1").arg(row.name));
        // Holds for "several" alone, whose menu has four entries; "connected" has just Disconnect.
        if (row.menu.size() > 1) {
            // The menu as the platform draws it.
            v.pill->menu()->adjustSize();
            const QString dir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
            QVERIFY(v.pill->menu()->grab().save(dir + QStringLiteral("/panel-pill-menu.png")));
        }
    }
}

// The card goes over the miniature except over a holding screen that shows the join block; its countdown
// runs while the picture stands still.
void TestScreenPreview::joinCardOverTheMiniature()
{
    struct Row
    {
        const char* name;
        bool event;
        bool joining;
        bool live;
        bool card;
    };
    const Row rows[] = {
        {"no event", false, true, false, false},
        {"holding with the join block", true, true, false, false},
        {"holding without it", true, false, false, true},
        {"a presenter's picture", true, true, true, true},
    };
    for (const Row& row : rows) {
        Views v;
        v.panel.screens(1, 2);
        // Without an event no snapshot is built, so the first row's joining value has no effect.
        if (row.event) {
            LineupSnapshot snapshot;
            snapshot.event = anEvent();
            snapshot.event->audienceJoining = row.joining;
            snapshot.presenters = {
                wirePresenter(QStringLiteral("p1"), QStringLiteral("Carol Kim"), std::nullopt)};
            if (row.live)
                snapshot.live = pitch(QStringLiteral("p1"));
            v.panel.live(std::move(snapshot));
            // The feed plays in the holding rows too, so the second and fourth rows differ only in
            // snapshot.live.
            v.panel.stream.feed = VenueStreamModel::Feed::playing;
        }
        // Asked for in every row, so a missing card means it was withheld and not that nobody
        // requested it.
        v.panel.model.showJoin();
        TestClock::settle();
        QVERIFY2(v.preview->showsJoinCard() == row.card, row.name);
        if (row.live)
            writePanelShot(v.frame, QStringLiteral("panel-preview-feed-join-card"));
        else if (row.event && row.joining)
            writePanelShot(v.frame, QStringLiteral("panel-preview-holding-join"));
        if (!row.card)
            continue;
        QCOMPARE(v.preview->countdown(), QStringLiteral("30s"));
        v.panel.clock.advance(1s);
        QCOMPARE(v.preview->countdown(), QStringLiteral("29s"));
        // With the second above this makes the full 30, and the card must be gone.
        v.panel.clock.advance(29s);
        TestClock::settle();
        QVERIFY(!v.preview->showsJoinCard());
    }
}

// Each change of the venue display from the panel is followed by a stage report that already knows it.
void TestScreenPreview::connectAndDisconnectReportTheStage()
{
    Views v;
    // Read at the moment it is called, so a report sent before displayID changes would carry the
    // old stage value.
    v.panel.lineup.stageConnected = [&v] { return v.panel.venue.displayID.peek().has_value(); };
    v.panel.live();
    v.panel.screens(2, std::nullopt);
    TestClock::settle();

    // Earlier steps may have sent beats already, so each action is measured as a difference of
    // exactly one.
    int beats = v.beats();
    v.find<StyledButton>("connectButton")->click();
    TestClock::settle();
    QCOMPARE(v.panel.venue.displayID.peek(), std::optional<DisplayID>(2));
    QCOMPARE(v.beats(), beats + 1);
    QVERIFY(v.lastStage());

    beats = v.beats();
    // With displays 2 and 3 the menu is Display 2, Display 3, divider, Disconnect, so index 1
    // switches to Display 3. The stage was connected before and still gets a new report.
    v.pill->menu()->actions().at(1)->trigger();
    TestClock::settle();
    QCOMPARE(v.panel.venue.displayID.peek(), std::optional<DisplayID>(3));
    QCOMPARE(v.beats(), beats + 1);
    QVERIFY(v.lastStage());

    beats = v.beats();
    v.pill->menu()->actions().last()->trigger();
    TestClock::settle();
    QCOMPARE(v.panel.venue.displayID.peek(), std::nullopt);
    QCOMPARE(v.beats(), beats + 1);
    QVERIFY(!v.lastStage());
    QVERIFY(v.showing("NoScreen"));
}

void TestScreenPreview::namesWithAnAmpersand()
{
    Views v;
    v.panel.displays.set({display(1, true),
                          {2, QStringLiteral("R&D"), QRect(2000, 0, 1920, 1080), false, false},
                          display(3, false)});
    TestClock::settle();
    QCOMPARE(v.connectLabel(), QStringLiteral("Connect R&D"));

    v.panel.venue.project(2);
    TestClock::settle();
    QCOMPARE(v.find("venueMenuPill")->findChild<QLabel*>()->text(), QStringLiteral("R&D"));
    QCOMPARE(v.menu().first(), QStringLiteral("R&D ✓"));
    // A single ampersand in an action's text marks the next letter as its shortcut, while a
    // doubled one stands for the character. menu() reads the text with markers removed, so the raw
    // text is checked here.
    QVERIFY(QKeySequence::mnemonic(v.pill->menu()->actions().first()->text()).isEmpty());
}

QTEST_MAIN(TestScreenPreview)

#include "TestScreenPreview.moc"
