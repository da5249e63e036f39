/*
 * Drives the control panel's root view as a whole, in a floating panel on one fake screen, with
 * fakes for power and the clipboard. A test builds a panel, changes the session's state through
 * its fields or by delivering a snapshot, lets the views settle, and then reads or clicks widgets
 * found by object name. Settling matters after a state change, because the checks read the widgets
 * and not the state behind them. Time moves when a test advances the fixture's clock, which lets
 * hours of quiet or a half-second fade pass at once. Clicks are judged by their traces: the log of
 * service calls, the addresses opened, the texts put on the clipboard and the model's flags. Some
 * tests also write pictures of the panel for a person to look at.
 */
#include "DesignSystem/CopyOnHover.h"
#include "DesignSystem/ElidedText.h"
#include "DesignSystem/HostAvatar.h"
#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/PitchTimer.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "FakePowerSource.h"
#include "FakeScreens.h"
#include "Features/ControlPanel/ControlPanelView.h"
#include "Features/ControlPanel/JoinRow.h"
#include "Features/ControlPanel/StillGoingRow.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "MenuBarShell/SizeTrackingHostingView.h"
#include "PanelFixture.h"
#include "PanelViewProbe.h"
#include "Services/MacPower.h"

#include <QDir>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;
using Leg = Wire::LivePitch::Leg;

namespace {

// The whole panel as the host meets it: the root view in a floating panel on one screen.
struct Shown : Panel
{
    // Kept as a shared pointer next to the MacPower that also holds it, so a test can still change
    // the reading after construction.
    std::shared_ptr<FakePowerSource> power = std::make_shared<FakePowerSource>();
    MacPower mac{power};
    RecordingClipboard clipboard;
    FakeScreens desktop{{ScreenInfo{"LEFT", QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)}}, "LEFT"};
    QTemporaryDir dir;
    // Settings go to an ini file in the temporary directory, so no run reads or leaves values in
    // the user's own settings. The directory is declared first and so destroyed last, which lets
    // QSettings write its file before the folder goes.
    QSettings settings{dir.filePath("settings.ini"), QSettings::IniFormat};
    // Declared before the panel on purpose: members initialise in declaration order, so a pointer
    // stored by the factory while the panel is being built is not set back to null afterwards.
    ControlPanelView* view = nullptr;
    // Comes last because it uses the screens, the settings and, through the factory, most of the
    // members above. Being last it is also destroyed first, while all of those still exist.
    FloatingPanelController panel;

    Shown()
        : panel(
              "frame", panelLook(),
              [this](const PanelContext& context) {
                  // The factory passes the view on to the panel and keeps a plain pointer for the
                  // lookups below.
                  view = new ControlPanelView(model, mac, opener, context, clipboard);
                  return view;
              },
              &desktop, &settings)
    {
        power->reading = {true, false};
        panel.show();
        settleViews();
    }

    // Looks through the view's descendants at any depth and returns null when none has both the
    // name and the type. The view itself is not a candidate, nor is anything of the window that
    // lies outside it.
    template<class T = QWidget> T* find(const char* name) const
    {
        return view->findChild<T*>(QLatin1String(name));
    }
    // Visibility is taken relative to the view, so a widget inside a hidden group counts as not
    // showing even if it was never hidden itself. A name that no widget carries also reads as not
    // showing, so a negative check says nothing about whether the name exists.
    bool showing(const char* name) const
    {
        const QWidget* widget = find(name);
        return widget && widget->isVisibleTo(view);
    }
    // The sections under the title strip that show, top to bottom.
    QStringList sections() const
    {
        // Direct children of the view count as sections; rows nested in a group are left out, so a
        // layout reads as a short list such as EventGroup, PresenterPool.
        QStringList names;
        for (QWidget* w : shownInOrder(*view, [this](QWidget* w) {
                 return w->parentWidget() == view && w->objectName() != QLatin1String("TitleStrip");
             }))
            names << w->objectName();
        return names;
    }
    // Clicks the middle of a widget and settles the views, so the next check sees the result. The
    // widget must show, but it need not be enabled, which lets a test press a disabled button. A
    // failed check returns from this helper alone; the calling test goes on with the failure
    // recorded.
    void click(const char* name)
    {
        QWidget* widget = find(name);
        QVERIFY2(widget && widget->isVisibleTo(view), name);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleViews();
    }
    // The row must exist, as the result of the lookup is used without a null check.
    QString title(const char* row) const { return find<RowTitle>(row)->titleLine()->text(); }
    // A title row may have no subtitle line at all; that reads as an empty string, so callers need
    // no separate case.
    QString subtitle(const char* row) const
    {
        const auto* line = find<RowTitle>(row)->subtitleLine();
        return line ? line->text() : QString();
    }
    // The panel on a grey desktop, its window buttons included.
    void shot(const QString& state)
    {
        // A caller may have changed state just before, so the views settle here before the window
        // is grabbed.
        settleViews();
        QWidget* window = panel.panel();
        const int margin = 16;
        // The margin is added on both sides, so a window of 380 by 500 gives an image of 412 by
        // 532.
        QImage image(window->size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(58, 58, 62));
        QPainter painter(&image);
        painter.drawPixmap(margin, margin, window->grab());
        painter.end();
        // The folder comes from the environment, or is the system's temporary one, and is created
        // if missing. The state ends up in the file name, as in panel-root-connecting.png, so two
        // shots with the same state overwrite each other.
        const QString out = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(out);
        image.save(out + QStringLiteral("/panel-root-") + state + QStringLiteral(".png"));
    }
};

// Builds a lineup of three with a live pitch by the presenter of the given id. The id may be one
// that is not in the lineup: then nobody is marked as presenting, while the pitch still names that
// id, which is how the act row's "gone" case is made.
LineupSnapshot onStage(const QString& id, Leg leg, EventWire::Status status = EventWire::Status::live)
{
    LineupSnapshot snapshot;
    snapshot.event = anEvent(status);
    // The second presenter has an address but no name, for the case where the row must title
    // itself with the address. The order counts too, since the avatar's colour follows the
    // position in this list.
    snapshot.presenters = {wirePresenter("p1", QStringLiteral("Grace Hopper"), std::nullopt),
                           wirePresenter("p2", std::nullopt, QStringLiteral("linus@example.test")),
                           wirePresenter("p3", QStringLiteral("Alan Kay"), std::nullopt)};
    for (auto& presenter : snapshot.presenters)
        if (presenter.id == id)
            presenter.status = Wire::Presenter::Status::presenting;
    auto live = pitch(id);
    live.startedAt = QStringLiteral("2026-12-19T19:57:48.000Z");
    live.leg = leg;
    snapshot.live = live;
    return snapshot;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. The tests share no fixture; a
// panel is built inside the test that needs it, so one test's state can't reach the next.
class TestControlPanelView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gateAndLayouts();
    void updateRowOpensTheRelease();
    void actRow();
    void endActDecidesAtTheClick();
    void twoStepEnd();
    void joinRowCopiesWholeValues();
    void shortLinks();
    void joinCodeButton();
    void stillGoingAfterTwoQuietHours();
    void titleStrip();
    void screenshots();
};

void TestControlPanelView::gateAndLayouts()
{
    const UpdateModel::Release release{QStringLiteral("2.0"), QUrl("https://example.test/get")};
    // These two differ from delivering nothing at all: after an empty snapshot the panel knows
    // there is no event, whereas without any snapshot it is still connecting.
    const auto event = [](Shown& s) { s.live(); };
    const auto noEvent = [](Shown& s) { s.deliver({}); };
    struct Row
    {
        const char* name;
        std::function<void(Shown&)> setUp;
        QStringList sections;
        bool eventName;
    };
    const Row rows[] = {
        {"update required",
         [&](Shown& s) {
             // An event is already live, so the gate has to push its groups aside, while the title
             // strip keeps the event's name. The signed-out and access-denied rows are built the
             // same way.
             event(s);
             s.update.required = release;
         },
         {"UpdateRequired"},
         true},
        {"signed out",
         [&](Shown& s) {
             event(s);
             s.auth.state = AuthModel::SignedOut{};
         },
         {"AuthPanel"},
         true},
        {"authorizing",
         [](Shown& s) { s.auth.state = AuthModel::Authorizing{QStringLiteral("ABCD")}; },
         {"AuthPanel"},
         false},
        {"access denied",
         [&](Shown& s) {
             event(s);
             s.access.denied = true;
         },
         {"AccessRequired"},
         true},
        {"connecting", [&](Shown& s) { s.update.available = release; }, {"connectingGroup"}, false},
        {"open, no event", noEvent, {"previewGroup", "LaunchGroup"}, false},
        {"open, no event, an update",
         [&](Shown& s) {
             // With no event an available update adds its group at the bottom. The next row sets
             // the same release during an event, and there the group must stay away.
             noEvent(s);
             s.update.available = release;
         },
         {"previewGroup", "LaunchGroup", "updateGroup"},
         false},
        {"an event, an update",
         [&](Shown& s) {
             event(s);
             s.update.available = release;
         },
         {"EventGroup", "PresenterPool"},
         true},
        {"handing over",
         [&](Shown& s) {
             // The handover group goes above the event group and takes the presenter pool's place;
             // the check after the loop closes it again to see the pool return.
             event(s);
             s.handover.open();
         },
         {"HandoverGroup", "EventGroup"},
         true},
        {"a phone asks",
         [](Shown& s) {
             // The handover is not opened here: a phone asking for control is enough to bring its
             // group up.
             LineupSnapshot snapshot;
             snapshot.remotes = {phone("r1", Wire::Remote::Status::asked)};
             s.live(snapshot);
         },
         {"HandoverGroup", "EventGroup"},
         true},
    };
    // A new panel for each row, as a gate or an event left over from the row before would change
    // the layout.
    for (const Row& row : rows) {
        Shown s;
        row.setUp(s);
        settleViews();
        QCOMPARE(s.sections(), row.sections);
        QVERIFY2(s.showing("VenueStatusPill"), row.name);
        QVERIFY2(s.showing("eventName") == row.eventName, row.name);
    }

    // The handover's end brings the pool back under the event group.
    Shown s;
    s.live();
    s.handover.open();
    settleViews();
    s.handover.close();
    settleViews();
    QCOMPARE(s.sections(), (QStringList{"EventGroup", "PresenterPool"}));
    // The connecting group is hidden at this point but still in the widget tree, which is why it
    // can be found and searched. It must offer nothing to press.
    QCOMPARE(s.find("connectingGroup")->findChildren<QAbstractButton*>().size(), 0);
}

void TestControlPanelView::updateRowOpensTheRelease()
{
    Shown s;
    // The update group shows once the session is known to have no event, so the empty snapshot is
    // needed before the row can be clicked.
    s.deliver({});
    s.update.available = UpdateModel::Release{QStringLiteral("2.1"), QUrl("https://example.test/get")};
    settleViews();
    QCOMPARE(s.title("updateTitle") + " / " + s.subtitle("updateTitle"),
             QStringLiteral("Update available / Zadizo 2.1"));
    s.click("UpdateRow");
    QCOMPARE(s.opener.opened, (QList<QUrl>{QUrl("https://example.test/get")}));

    // An address that is no web page is refused by the model, not opened.
    s.update.available = UpdateModel::Release{QStringLiteral("2.2"), QUrl("file:///etc/passwd")};
    settleViews();
    s.click("UpdateRow");
    // Still one address, the one from the first click: the second click did reach the row, as
    // click() checks that it shows.
    QCOMPARE(s.opener.opened.size(), 1);
}

// Runs the row at the top of the stage through what it can hold: nobody, the host or a presenter,
// with and without sharing, a venue screen and an interruption. A row of the table sets the state
// and names the texts, the avatar, the host's button and the timer's colour expected from it.
void TestControlPanelView::actRow()
{
    enum class Avatar { none, host, presenter };
    struct Row
    {
        const char* name;
        std::function<void(Shown&)> setUp;
        QString title;
        QString subtitle;
        Avatar avatar;
        bool live;    // the avatar's ring
        // Empty stands for a button that does not show, so one column covers both its presence and
        // its label.
        QString pick; // the host's button
        // Whether the timer has the "on" colour. In this table that takes both a live avatar and a
        // venue screen: a host sharing without a screen has the ring but not the colour. It is not
        // read for the rows with nobody on stage.
        bool timerOn;
    };
    const auto presenter = [](const char* id, Leg leg, bool screen = true,
                              EventWire::Status status = EventWire::Status::live) {
        // Captures by copy, because the returned function runs in the loop below, long after this
        // call's parameters are gone.
        return [=](Shown& s) {
            if (screen)
                s.screens(1, 2);
            s.live(onStage(id, leg, status));
        };
    };
    const auto host = [](bool sharing, bool screen, EventWire::Status status = EventWire::Status::live) {
        return [=](Shown& s) {
            if (screen)
                s.screens(1, 2);
            LineupSnapshot snapshot;
            snapshot.event = anEvent(status);
            s.live(snapshot);
            // The host goes on stage through the model and not through the snapshot, which carries
            // no live pitch. The event is delivered first so that there is a stage to step onto.
            s.model.bringUpYou();
            // Set directly, so a row can be sharing without going through the picker.
            s.capture.active = sharing;
        };
    };
    // An interrupted event changes the subtitle but not the ring: a host or presenter who is
    // sharing keeps it while the text says the row waits for the venue screen. A pitch whose id is
    // not in the lineup falls back to the title "Presenter".
    const Row rows[] = {
        {"nobody, live", [](Shown& s) { s.live(); }, "Holding screen", "Nobody on stage", Avatar::none, false,
         "", false},
        {"nobody, interrupted",
         [](Shown& s) {
             LineupSnapshot snapshot;
             snapshot.event = anEvent(EventWire::Status::interrupted);
             s.live(snapshot);
         },
         "Holding screen", "Back when the screen is", Avatar::none, false, "", false},
        {"host, not sharing", host(false, true), "You", "Not sharing yet. Pick a window", Avatar::host, false,
         "Pick", false},
        {"host, sharing", host(true, true), "You", "Sharing your screen", Avatar::host, true, "Change", true},
        {"host, sharing, no screen", host(true, false), "You", "Sharing your screen", Avatar::host, true,
         "Change", false},
        {"host, interrupted", host(true, true, EventWire::Status::interrupted), "You",
         "Waiting for the venue screen", Avatar::host, true, "Change", true},
        {"presenter up", presenter("p1", Leg::up), "Grace Hopper", "Sharing", Avatar::presenter, true, "",
         true},
        {"presenter up, no screen", presenter("p1", Leg::up, false), "Grace Hopper", "Sharing",
         Avatar::presenter, true, "", false},
        {"presenter without a name", presenter("p2", Leg::none), "linus@example.test", "Not sharing yet",
         Avatar::presenter, false, "", false},
        {"presenter lost", presenter("p3", Leg::lost), "Alan Kay", "Connection lost", Avatar::presenter,
         false, "", false},
        {"presenter stopped", presenter("p3", Leg::ended), "Alan Kay", "Stopped sharing", Avatar::presenter,
         false, "", false},
        {"presenter, interrupted", presenter("p1", Leg::up, true, EventWire::Status::interrupted),
         "Grace Hopper", "Waiting for the venue screen", Avatar::presenter, true, "", true},
        {"presenter not in the lineup", presenter("gone", Leg::up), "Presenter", "Sharing", Avatar::presenter,
         true, "", true},
    };
    for (const Row& row : rows) {
        Shown s;
        row.setUp(s);
        settleViews();
        QVERIFY2(s.showing("ActRow"), row.name);
        QCOMPARE(s.title("actTitle"), row.title);
        QCOMPARE(s.subtitle("actTitle"), row.subtitle);
        QVERIFY2(s.showing("hostAvatar") == (row.avatar == Avatar::host), row.name);
        QVERIFY2(s.showing("presenterAvatar") == (row.avatar == Avatar::presenter), row.name);
        if (row.avatar == Avatar::host)
            QVERIFY2(s.find<HostAvatar>("hostAvatar")->live() == row.live, row.name);
        if (row.avatar == Avatar::presenter)
            QVERIFY2(s.find<InitialsAvatar>("presenterAvatar")->live() == row.live, row.name);
        // A hidden button is turned into an empty text before the comparison, to match the table's
        // empty entries.
        QCOMPARE(s.showing("pickButton") ? s.find<StyledButton>("pickButton")->label() : QString(), row.pick);
        QVERIFY2(s.showing("actTimer") == (row.avatar != Avatar::none), row.name);
        QVERIFY2(s.showing("endActButton") == (row.avatar != Avatar::none), row.name);
        // The colour is compared only with someone on stage, as the timer is hidden otherwise.
        if (row.avatar != Avatar::none)
            QVERIFY2((s.find<PitchTimer>("actTimer")->color() == Theme::on) == row.timerOn, row.name);
    }

    // The presenter missing from the lineup wears "?" in the first colour; the third presenter the third.
    Shown s;
    s.live(onStage("gone", Leg::up));
    settleViews();
    // The pointer is fetched once and used across both snapshots, so the avatar has to be updated
    // in place. A view that rebuilt its row for a new presenter would leave this pointer dangling.
    auto* avatar = s.find<InitialsAvatar>("presenterAvatar");
    QCOMPARE(avatar->discColor(), Theme::avatarPalette[0]);
    s.live(onStage("p3", Leg::up));
    settleViews();
    QCOMPARE(avatar->discColor(), Theme::avatarPalette[2]);

    // "Pick" and "Change" open the picker.
    Shown h;
    host(false, true)(h);
    settleViews();
    // The count is taken before the click and compared as a difference, so whatever the set-up may
    // have logged does not matter.
    const int presented = int(h.backend.log.count(QStringLiteral("present")));
    h.click("pickButton");
    QCOMPARE(h.backend.log.count(QStringLiteral("present")), presented + 1);
}

// The same button has two effects, depending on who is on stage when it is pressed: a presenter's
// act is ended by a call to the service, the host's by a change in the panel's own state.
void TestControlPanelView::endActDecidesAtTheClick()
{
    // With a presenter on stage the service ends the act.
    Shown s;
    s.live(onStage("p1", Leg::up));
    settleViews();
    s.click("endActButton");
    QVERIFY(s.calls().contains(QStringLiteral("endPitch() t1")));

    // With the host on stage only the host leaves; nothing goes to the service.
    Shown h;
    h.live();
    h.model.bringUpYou();
    settleViews();
    // The whole call log is kept and compared again after the click, so a call of any kind fails
    // the test, not just one that ends a pitch.
    const QStringList before = h.calls();
    h.click("endActButton");
    QCOMPARE(h.lineup.youOnStage.peek(), false);
    QCOMPARE(h.calls(), before);
    QCOMPARE(h.title("actTitle"), QStringLiteral("Holding screen"));
}

// Ending an event takes two clicks: the first arms, which swaps the row's buttons for "end" and
// "keep going", and the second ends. The test goes back once, then ends, and counts the calls to
// the service on the way.
void TestControlPanelView::twoStepEnd()
{
    Shown s;
    s.live();
    settleViews();
    // Half a second on the test clock lets the swap between the two sets of buttons finish; before
    // that the outgoing ones may still show.
    const auto rest = [&] {
        s.clock.advance(500ms);
        settleViews();
    };
    // Counts from the start of the test, so the expected numbers are totals and not steps.
    const auto ends = [&] { return int(s.calls().count(QStringLiteral("endEvent() t1"))); };
    QVERIFY(s.showing("armEndButton") && s.showing("PhoneControl"));
    QVERIFY(!s.showing("endEventButton") && !s.showing("keepGoingButton"));

    s.click("armEndButton");
    // The flag is set by the click itself, so it is checked before the pause; the buttons are
    // checked after it.
    QVERIFY(s.model.endArmed.peek());
    rest();
    QVERIFY(!s.showing("armEndButton") && !s.showing("PhoneControl"));
    QVERIFY(s.showing("endEventButton") && s.showing("keepGoingButton"));

    s.click("keepGoingButton");
    QVERIFY(!s.model.endArmed.peek());
    rest();
    QVERIFY(s.showing("armEndButton") && s.showing("PhoneControl") && !s.showing("endEventButton"));
    QCOMPARE(ends(), 0);

    // Armed, one click ends; a second click on the capsule fading out ends nothing more.
    s.click("armEndButton");
    rest();
    s.click("endEventButton");
    QCOMPARE(ends(), 1);
    QVERIFY(!s.model.endArmed.peek());
    // No pause before this click: the button must still be fading out, or click() would fail on a
    // hidden widget. The model is already disarmed, and that is what makes the click count for
    // nothing.
    s.click("endEventButton");
    QCOMPARE(ends(), 1);
    rest();
    // No new snapshot has come, so the event is still there for the panel and the row returns to
    // its first step.
    QVERIFY(s.showing("armEndButton"));
}

void TestControlPanelView::joinRowCopiesWholeValues()
{
    Shown s;
    s.live();
    settleViews();
    // The row shows a shortened link, while the copies below must hold the complete one.
    QCOMPARE(s.find<ElidedText>("joinLink")->shownText(), QStringLiteral("example.test/…/ABCD1234"));
    s.click("copyJoinCode");
    s.click("copyJoinLink");
    // The clipboard records its texts in the order of the clicks, code first and then link.
    QCOMPARE(s.clipboard.puts,
             (QStringList{QStringLiteral("ABCD1234"), QStringLiteral("https://example.test/j/ABCD1234")}));
    QCOMPARE(s.find<CopyOnHover>("copyJoinCode")->toolTip().contains("Copy the join code"), true);
    QCOMPARE(s.find<CopyOnHover>("copyJoinLink")->toolTip().contains("Copy the join link"), true);
}

void TestControlPanelView::shortLinks()
{
    // A slash at the end does not count as a part, so /j/ABCD1234/ still ends in the code, and
    // percent escapes are decoded, so K%20Q reads "K Q". A bare host has nothing after the last
    // slash, and a path of just "/" leaves two. Text without a host comes back unchanged, the
    // empty one included.
    const std::pair<QString, QString> cases[] = {
        {"https://example.test/j/ABCD1234", "example.test/…/ABCD1234"},
        {"https://join.example.test:8443/a/b/c?x=1#top", "join.example.test/…/c"},
        {"https://example.test/j/ABCD1234/", "example.test/…/ABCD1234"},
        {"https://example.test/", "example.test/…//"},
        {"https://example.test", "example.test/…/"},
        {"http://127.0.0.1:8787/j/K%20Q", "127.0.0.1/…/K Q"},
        {"not a link", "not a link"},
        {"/j/ABCD1234", "/j/ABCD1234"},
        {"", ""},
    };
    for (const auto& [link, shown] : cases)
        QCOMPARE(JoinRow::shortUrl(link), shown);
}

void TestControlPanelView::joinCodeButton()
{
    // Without a connected venue screen the button does nothing and says why.
    Shown s;
    // A screen is connected but none is given as the venue's, which must count as having no venue
    // screen.
    s.screens(1, std::nullopt);
    s.live();
    settleViews();
    // Held for the whole test, so the button must be kept and restyled as its state changes, not
    // replaced.
    auto* button = s.find<StyledButton>("qrButton");
    QVERIFY(!button->isEnabled());
    QVERIFY(button->toolTip().contains("No venue screen to show the code on"));
    QCOMPARE(button->look().fill, Theme::fillSubtle);
    // The press reaches a disabled button that still shows, which click() allows.
    s.click("qrButton");
    QVERIFY(!s.model.joinShowing());

    s.venue.project(2);
    settleViews();
    QVERIFY(button->isEnabled());
    QVERIFY(button->toolTip().contains("Show the join code on the venue for 30 seconds"));
    // Its first redraw comes a moment after the click (on the test clock no time passes before it, so the
    // moment is made here); the seconds are cut, never rounded.
    button->click();
    // The button is pressed directly above, not through s.click(), which would settle the views
    // before this moment could be made.
    s.clock.setWallNow(s.clock.wallNow().addMSecs(20));
    settleViews();
    QVERIFY(s.model.joinShowing());
    QCOMPARE(button->look().fill, Theme::on);
    QVERIFY(button->toolTip().contains("Take the join code off the venue"));
    auto* row = s.find<JoinRow>("JoinRow");
    // 30 s less the 20 ms made above is 29.98 s, cut to 29. One second later 28.98 gives 28, and
    // after a further 28.5 s the 0.48 s left reads 0. The next second passes the end, so the code
    // goes and the countdown is empty.
    QCOMPARE(row->countdown(), QStringLiteral("29s"));
    s.clock.advance(1s);
    QCOMPARE(row->countdown(), QStringLiteral("28s"));
    s.clock.advance(28s + 500ms);
    QCOMPARE(row->countdown(), QStringLiteral("0s"));
    s.clock.advance(1s);
    settleViews();
    QVERIFY(!s.model.joinShowing());
    QCOMPARE(row->countdown(), QString());

    // While it shows, the button takes the code off at once.
    s.click("qrButton");
    s.click("qrButton");
    QVERIFY(!s.model.joinShowing());
    // The venue screen is still connected, so the button returns to its enabled resting fill and
    // not to the subtle one it had when disabled.
    QCOMPARE(button->look().fill, Theme::fillControl);
}

void TestControlPanelView::stillGoingAfterTwoQuietHours()
{
    Shown s;
    s.live();
    settleViews();
    QVERIFY(!s.showing("StillGoingRow"));
    // Exactly two hours: the limit has to be passed, not just reached, for the question to appear.
    s.clock.advance(7200s);
    settleViews();
    QVERIFY(!s.showing("StillGoingRow"));
    // Past two hours it shows at the next minute's check at the latest.
    s.clock.advance(StillGoingRow::recheckEvery + 1s);
    settleViews();
    QVERIFY(s.showing("StillGoingRow"));
    s.shot(QStringLiteral("still-going"));

    // Someone on stage takes the question away at once.
    s.live(onStage("p1", Leg::up));
    settleViews();
    QVERIFY(!s.showing("StillGoingRow"));
    // The stage is empty again, but the quiet time starts over from here, so the question must not
    // come straight back.
    s.live();
    settleViews();
    QVERIFY(!s.showing("StillGoingRow"));

    // Its "End event" ends without the arming step.
    s.clock.advance(7201s + StillGoingRow::recheckEvery);
    settleViews();
    s.click("stillGoingEndButton");
    // A single click led to a single call, and the arming button was never pressed.
    QCOMPARE(s.calls().count(QStringLiteral("endEvent() t1")), 1);
}

void TestControlPanelView::titleStrip()
{
    // Only what the view's constructor needs, without a floating panel. The test can then choose
    // the width of the window's own buttons, which a real panel would supply through the context.
    struct Bare : Panel
    {
        std::shared_ptr<FakePowerSource> power = std::make_shared<FakePowerSource>();
        MacPower mac{power};
    };
    // Zero stands for a panel without window buttons at the left, 70 for one where the title strip
    // has to make room for them.
    for (const double controls : {0.0, 70.0}) {
        Bare b;
        b.screens(1, 2);
        b.live();
        PanelContext context;
        context.panelWindowControlsWidth = controls;
        ControlPanelView view(b.model, b.mac, b.opener, context);
        // No panel sizes the view here, so it is given its fitting size by hand before the
        // positions are measured.
        view.resize(SizeTrackingHostingView::fittingSize(view));
        view.show();
        settleViews();
        auto* name = view.findChild<ElidedText*>("eventName");
        auto* pill = view.findChild<QWidget*>("VenueStatusPill");
        // The name starts 8 after the window buttons: at 8 without them and at 78 with a width of
        // 70.
        QCOMPARE(name->x(), int(controls) + 8);
        QCOMPARE(name->shownText(), QStringLiteral("Demo night"));
        // QRect::right() is one less than the true edge, hence the added 1. The pill must end at
        // 368 whatever the width of the window buttons.
        QCOMPARE(pill->geometry().right() + 1, 380 - 12);

        // A long name is cut to one line and leaves the pill where it stands.
        LineupSnapshot snapshot;
        snapshot.event = anEvent();
        snapshot.event->name =
            QStringLiteral("The very long name of an evening of lightning talks at the old mill");
        b.live(snapshot);
        settleViews();
        QVERIFY(name->shownText().endsWith(QStringLiteral("…")));
        QVERIFY(name->geometry().right() < pill->x());
        QCOMPARE(pill->geometry().right() + 1, 380 - 12);
        // One line of the name's own font: a long name that wrapped would make the strip taller.
        QCOMPARE(name->height(), QFontMetrics(name->font()).height());

        // Markup in a name is text.
        snapshot.event->name = QStringLiteral("<b>R&amp;D</b> & co");
        b.live(snapshot);
        settleViews();
        // The strip and the event group below must both show the name character for character,
        // with the tags visible and the entity not decoded.
        QCOMPARE(name->text(), snapshot.event->name);
        QCOMPARE(name->shownText(), snapshot.event->name);
        QCOMPARE(view.findChild<RowTitle*>("eventTitle")->titleLine()->text(), snapshot.event->name);
    }
}

// Writes one picture per state and compares none of them. The blocks end each panel before the
// next is built, so no two panels are open together.
void TestControlPanelView::screenshots()
{
    {
        Shown s;
        s.auth.state = AuthModel::SignedOut{};
        s.shot(QStringLiteral("signed-out"));
    }
    {
        Shown s;
        s.shot(QStringLiteral("connecting"));
    }
    {
        Shown s;
        s.screens(1, 2);
        LineupSnapshot snapshot;
        EventWire draft = anEvent(EventWire::Status::draft);
        draft.name = QStringLiteral("Spring showcase");
        EventWire ended = anEvent(EventWire::Status::ended);
        ended.id = QStringLiteral("e0");
        ended.name = QStringLiteral("Winter demo night");
        // The past and coming events are set on the lineup, while the snapshot carries no event:
        // that combination brings up the launch group with something to offer.
        s.lineup.events = {draft, ended};
        s.deliver(snapshot);
        s.update.available = UpdateModel::Release{QStringLiteral("2.1"), QUrl("https://example.test/get")};
        s.shot(QStringLiteral("launching"));
    }
    {
        Shown s;
        s.screens(1, 2);
        LineupSnapshot snapshot = onStage("p1", Leg::up);
        snapshot.event->endsBy = QStringLiteral("2026-12-19T23:00:00.000Z");
        s.live(snapshot);
        s.shot(QStringLiteral("presenter-on-stage"));
        s.click("armEndButton");
        // Lets the swap to the armed buttons finish, so the picture does not catch both sets
        // halfway.
        s.clock.advance(500ms);
        s.shot(QStringLiteral("end-armed"));
    }
    {
        Shown s;
        s.screens(1, 2);
        s.live();
        s.model.bringUpYou();
        s.capture.active = true;
        s.model.showJoin();
        // A second passes so that the join code's countdown is running in the picture.
        s.clock.advance(1s);
        s.shot(QStringLiteral("host-on-stage"));
    }
    {
        Shown s;
        s.screens(1, 2);
        LineupSnapshot snapshot;
        snapshot.remotes = {phone("r1", Wire::Remote::Status::asked)};
        s.live(snapshot);
        s.shot(QStringLiteral("handing-over"));
    }
}

// Makes the main function with a QApplication, which widgets need. The class with Q_OBJECT is
// declared in a source file, so the generated moc code is included after it; without that the test
// does not link.
QTEST_MAIN(TestControlPanelView)
#include "TestControlPanelView.moc"
