/*
 * Feeds VenueModel and VenueDisplaySafety with made-up display arrangements through FakeDisplays
 * and checks which display may carry the venue. A change in the fake is announced at once, but the
 * model acts on it in a later turn of MainQueue, so tests drain the queue before they look at the
 * outcome. The state followed throughout is the chosen display, whether the venue holds the only
 * screen, and a generation number that counts changes. The safety rules are also tested directly,
 * without a model.
 */
#include "Core/MainQueue.h"
#include "Core/TrackingScope.h"
#include "FakeDisplays.h"
#include "Features/Venue/VenueDisplaySafety.h"
#include "Features/Venue/VenueModel.h"

#include <QTest>

using namespace Zadizo;
using Test::FakeDisplays;
using External = VenueModel::ExternalDisplay;

Q_DECLARE_METATYPE(std::optional<DisplayID>)

namespace {

// The three stand side by side without overlap: the panel covers x from 0 to 1919, the projector
// 1920 to 3839, and the TV starts at 3840. Rows that need an overlap move one with at().
const OnlineDisplay panel{1, "eDP-1", QRect(0, 0, 1920, 1200), true, false};
const OnlineDisplay projector{2, "EPSON PJ", QRect(1920, 0, 1920, 1080), false, false};
const OnlineDisplay tv{3, "LG TV", QRect(3840, 0, 1920, 1080), false, false};

// Takes the display by value, so the shared constant it is called with stays as it is.
OnlineDisplay mirrored(OnlineDisplay display)
{
    display.mirrored = true;
    return display;
}

OnlineDisplay at(OnlineDisplay display, QPoint origin)
{
    // Moves the rectangle without resizing it, so the projector at x 1000 covers 1000 to 2919 and
    // shares 1000 to 1919 with the panel.
    display.bounds.moveTopLeft(origin);
    return display;
}

using Online = QList<OnlineDisplay>;

} // namespace

class TestVenueModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs whatever a test left queued, so that it can't surface in the next one.
    void cleanup() { MainQueue::drain(); }

    void externals_data()
    {
        QTest::addColumn<Online>("online");
        QTest::addColumn<bool>("holdsOnlyScreen");
        QTest::addColumn<QList<External>>("expected");

        QTest::newRow("the computer's own screen alone") << Online{panel} << false << QList<External>{};
        // The only screen is not offered even when it is external, unless the venue already holds
        // it, as in the next row.
        QTest::newRow("a lone external, not held") << Online{projector} << false << QList<External>{};
        QTest::newRow("a lone external the venue holds")
            << Online{projector} << true << QList<External>{{2, "EPSON PJ"}};
        QTest::newRow("the panel is never offered")
            << Online{panel, projector} << false << QList<External>{{2, "EPSON PJ"}};
        QTest::newRow("several externals, in the desktop's order")
            << Online{tv, panel, projector} << false << QList<External>{{3, "LG TV"}, {2, "EPSON PJ"}};
        // Holding the only screen adds nothing by itself: with no displays to read, the list is
        // empty.
        QTest::newRow("displays unreadable") << Online{} << true << QList<External>{};
    }
    void externals()
    {
        QFETCH(Online, online);
        QFETCH(bool, holdsOnlyScreen);
        QFETCH(QList<External>, expected);
        FakeDisplays displays;
        displays.displays = online;
        VenueModel venue(displays);
        venue.holdsOnlyScreen = holdsOnlyScreen;
        QCOMPARE(venue.externals(), expected);
    }

    void aDisplayNoScreenShowsIsNamedExternalDisplay()
    {
        FakeDisplays displays;
        displays.displays = {panel, projector, tv};
        // The screen at the TV's place has no display id, so display 3 matches no screen. It is
        // still offered, but under the general name rather than "LG TV" or the screen's "TV".
        displays.screenList = QList<DisplayScreen>{
            {1, "eDP-1", panel.bounds}, {std::nullopt, "TV", tv.bounds}, {2, "EPSON PJ", projector.bounds}};
        VenueModel venue(displays);
        QCOMPARE(venue.externals(), (QList<External>{{2, "EPSON PJ"}, {3, "External display"}}));
    }

    void readersOfExternalsHearOfEveryChange()
    {
        FakeDisplays displays;
        displays.displays = {panel};
        VenueModel venue(displays);
        bool told = false;
        TrackingScope scope([&] { told = true; });
        // Reading inside the scope is what subscribes: the callback fires when something that
        // externals() read here changes.
        QCOMPARE(scope.read([&] { return venue.externals(); }), QList<External>{});
        displays.set({panel, projector});
        QVERIFY(!told); // the model looks on a later turn
        MainQueue::drain();
        QVERIFY(told);
        QCOMPARE(venue.externals(), (QList<External>{{2, "EPSON PJ"}}));
    }

    void project_data()
    {
        QTest::addColumn<Online>("online");
        QTest::addColumn<DisplayID>("target");
        QTest::addColumn<bool>("mirrorEndTaken");
        QTest::addColumn<std::optional<DisplayID>>("chosen");
        // The displays the fake was asked to stop mirroring, in order. It stays empty when the
        // target is refused earlier or needs no such request.
        QTest::addColumn<QList<DisplayID>>("mirrorEnds");

        const std::optional<DisplayID> none;
        QTest::newRow("an external display") << Online{panel, projector} << DisplayID(2) << true
                                             << std::optional<DisplayID>(2) << QList<DisplayID>{};
        // Refused although the test sets holdsOnlyScreen beforehand: holding the only screen
        // doesn't make it a valid target for project().
        QTest::newRow("one display online")
            << Online{projector} << DisplayID(2) << true << none << QList<DisplayID>{};
        QTest::newRow("the computer's own")
            << Online{panel, projector} << DisplayID(1) << true << none << QList<DisplayID>{};
        QTest::newRow("not online") << Online{panel, projector} << DisplayID(3) << true << none
                                    << QList<DisplayID>{};
        QTest::newRow("mirrored, and the end is taken")
            << Online{panel, mirrored(projector)} << DisplayID(2) << true << std::optional<DisplayID>(2)
            << QList<DisplayID>{2};
        // The request is made, so display 2 is listed, but nothing is chosen because the desktop
        // turned it down.
        QTest::newRow("mirrored, and the end is refused")
            << Online{panel, mirrored(projector)} << DisplayID(2) << false << none << QList<DisplayID>{2};
    }
    void project()
    {
        QFETCH(Online, online);
        QFETCH(DisplayID, target);
        QFETCH(bool, mirrorEndTaken);
        QFETCH(std::optional<DisplayID>, chosen);
        QFETCH(QList<DisplayID>, mirrorEnds);
        FakeDisplays displays;
        displays.displays = online;
        displays.mirrorEndTaken = mirrorEndTaken;
        VenueModel venue(displays);
        venue.holdsOnlyScreen = true;
        venue.project(target);
        QCOMPARE(venue.displayID.peek(), chosen);
        QCOMPARE(displays.mirrorEnds, mirrorEnds);
        QCOMPARE(venue.holdsOnlyScreen.peek(), true); // projecting leaves it as it was

        // Stopping clears both the choice and the hold, also in the rows where nothing was chosen.
        venue.stopProjecting();
        QCOMPARE(venue.displayID.peek(), std::nullopt);
        QCOMPARE(venue.holdsOnlyScreen.peek(), false);
    }

    void afterAChange_data()
    {
        QTest::addColumn<Online>("before");
        QTest::addColumn<bool>("holding");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<Online>("after");
        QTest::addColumn<std::optional<DisplayID>>("main");
        QTest::addColumn<std::optional<DisplayID>>("chosen");
        QTest::addColumn<bool>("holds");

        const std::optional<DisplayID> none;
        const std::optional<DisplayID> onProjector(2);
        const std::optional<DisplayID> onPanel(1);
        // With the lid closed the projector is the only display left, so it moves to the desktop's
        // origin and becomes the main screen.
        const OnlineDisplay projectorAlone = at(projector, QPoint(0, 0));
        QTest::newRow("another display added")
            << Online{panel, projector} << false << false << Online{panel, projector, tv} << onPanel
            << onProjector << false;
        QTest::newRow("the projector unplugged")
            << Online{panel, projector} << false << false << Online{panel} << onPanel << none << false;
        // With one screen left and the controls nowhere else, the venue would cover the host's own
        // controls, so projecting stops.
        QTest::newRow("lid closed, nobody else has the controls")
            << Online{panel, projector} << false << false << Online{projectorAlone} << onProjector << none
            << false;
        // Here the controls are elsewhere, so the venue keeps the projector and starts holding the
        // only screen.
        QTest::newRow("lid closed while a phone has the controls")
            << Online{panel, projector} << false << true << Online{projectorAlone} << onProjector
            << onProjector << true;
        // While it holds the only screen, the venue follows to whichever lone display is there:
        // the choice goes from 2 to 3.
        QTest::newRow("holding, the lone display replaced by another")
            << Online{panel, projector} << true << false << Online{at(tv, QPoint(0, 0))}
            << std::optional<DisplayID>(3) << std::optional<DisplayID>(3) << true;
        // A second screen ends the hold but not the projection, as display 2 is still there and
        // usable.
        QTest::newRow("holding, the lid reopened")
            << Online{panel, projector} << true << false << Online{panel, projector} << onPanel << onProjector
            << false;
        // The TV is external and free, yet it isn't picked in place of the missing projector: with
        // more than one display the choice is left to the user.
        QTest::newRow("holding, the lid reopened with the display gone")
            << Online{panel, projector} << true << false << Online{panel, tv} << onPanel << none << false;
        QTest::newRow("the projector became mirrored")
            << Online{panel, projector} << false << false << Online{panel, mirrored(projector)} << onPanel
            << none << false;
        // The projector now covers x 1000 to 2919 and so lies over part of the panel, which is the
        // main screen.
        QTest::newRow("the projector overlaps the main screen")
            << Online{panel, projector} << false << false << Online{panel, at(projector, QPoint(1000, 0))}
            << onPanel << none << false;
        // The same overlap as above, but the projector is itself the main screen. Overlap is
        // measured against the main screen, so it doesn't count here.
        QTest::newRow("the projector is the main screen, overlapping another")
            << Online{panel, projector} << false << false << Online{panel, at(projector, QPoint(1000, 0))}
            << onProjector << onProjector << false;
        // An empty list stops the venue even though the controls are handed over, since there is
        // no display left to hold.
        QTest::newRow("the displays cannot be read")
            << Online{panel, projector} << false << true << Online{} << none << none << false;
    }
    void afterAChange()
    {
        QFETCH(Online, before);
        QFETCH(bool, holding);
        QFETCH(bool, handedOver);
        QFETCH(Online, after);
        QFETCH(std::optional<DisplayID>, main);
        QFETCH(std::optional<DisplayID>, chosen);
        QFETCH(bool, holds);

        FakeDisplays displays;
        displays.displays = before;
        VenueModel venue(displays);
        venue.handedOver = [&] { return handedOver; };
        venue.project(2);
        QCOMPARE(venue.displayID.peek(), std::optional<DisplayID>(2));
        // Set after project(), so the row starts from a chosen display together with the hold it
        // asks for.
        venue.holdsOnlyScreen = holding;

        displays.set(after, main);
        MainQueue::drain();
        QCOMPARE(venue.displayID.peek(), chosen);
        QCOMPARE(venue.holdsOnlyScreen.peek(), holds);
        // One announcement is one generation, even in the row where the arrangement before and
        // after is the same. The earlier project() call adds none.
        QCOMPARE(venue.displayGeneration.peek(), 1);
    }

    // An end of mirroring the desktop took is recorded at once; the next change shows whether it landed.
    void aMirrorEndIsCheckedByTheNextChange_data()
    {
        QTest::addColumn<bool>("landed");
        QTest::addColumn<std::optional<DisplayID>>("chosen");
        QTest::newRow("landed") << true << std::optional<DisplayID>(2);
        QTest::newRow("still mirrored") << false << std::optional<DisplayID>();
    }
    void aMirrorEndIsCheckedByTheNextChange()
    {
        QFETCH(bool, landed);
        QFETCH(std::optional<DisplayID>, chosen);
        FakeDisplays displays;
        displays.displays = {panel, mirrored(projector)};
        displays.landsAtOnce = landed;
        VenueModel venue(displays);
        venue.project(2);
        // Chosen in both rows, even while the display still reads as mirrored: project() trusts
        // the desktop's acceptance and leaves the check to the next change.
        QCOMPARE(venue.displayID.peek(), std::optional<DisplayID>(2));
        displays.announce();
        MainQueue::drain();
        QCOMPARE(venue.displayID.peek(), chosen);
    }

    void oneGenerationPerChange()
    {
        FakeDisplays displays;
        displays.displays = {panel};
        VenueModel venue(displays);
        displays.announce();
        QCOMPARE(venue.displayGeneration.peek(), 0);
        MainQueue::drain();
        QCOMPARE(venue.displayGeneration.peek(), 1);
        // Two changes before one drain are not merged: the generation goes from 1 to 3.
        displays.set({panel, projector});
        displays.set({panel, projector, tv});
        MainQueue::drain();
        QCOMPARE(venue.displayGeneration.peek(), 3);
        // Newly connected displays are not projected to unless someone asks.
        QCOMPARE(venue.displayID.peek(), std::nullopt);

        // A model gone before its turn comes is skipped.
        auto gone = std::make_unique<VenueModel>(displays);
        displays.announce();
        // Destroyed while its turn is still queued. The drain must pass over it and still serve
        // the other model, whose generation goes from 3 to 4.
        gone.reset();
        MainQueue::drain();
        QCOMPARE(venue.displayGeneration.peek(), 4);
    }

    void safety_data()
    {
        QTest::addColumn<Online>("online");
        QTest::addColumn<std::optional<QList<DisplayScreen>>>("screens");
        QTest::addColumn<std::optional<DisplayID>>("main");
        QTest::addColumn<DisplayID>("id");
        QTest::addColumn<bool>("safe");

        const std::optional<QList<DisplayScreen>> eachItsOwn;
        const std::optional<DisplayID> onPanel(1);
        // Covers x 1000 to 2919 and y 100 to 1179, so it shares an area with the panel without
        // having the same origin.
        const OnlineDisplay overlapping = at(projector, QPoint(1000, 100));
        QTest::newRow("beside the main screen")
            << Online{panel, projector} << eachItsOwn << onPanel << DisplayID(2) << true;
        // The panel is refused for being the computer's own, even with the projector as main
        // screen and no overlap between them.
        QTest::newRow("the computer's own")
            << Online{panel, projector} << eachItsOwn << std::optional<DisplayID>(2) << DisplayID(1) << false;
        QTest::newRow("mirrored") << Online{panel, mirrored(projector)} << eachItsOwn << onPanel
                                  << DisplayID(2) << false;
        QTest::newRow("overlapping the main screen")
            << Online{panel, overlapping} << eachItsOwn << onPanel << DisplayID(2) << false;
        QTest::newRow("the main screen itself") << Online{panel, overlapping} << eachItsOwn
                                                << std::optional<DisplayID>(2) << DisplayID(2) << true;
        // Only the panel has a screen here. Without a screen of its own display 2 has nothing to
        // compare with the main screen, so the overlap of the bounds doesn't refuse it.
        QTest::newRow("no screen shows it")
            << Online{panel, overlapping} << std::optional(QList<DisplayScreen>{{1, "eDP-1", panel.bounds}})
            << onPanel << DisplayID(2) << true;
        // With no id for the main screen, display 2 can't be recognised as the main screen itself,
        // so its overlap with the panel refuses it.
        QTest::newRow("the main screen's display unknown, overlapping")
            << Online{panel, overlapping}
            << std::optional(
                   QList<DisplayScreen>{{std::nullopt, "eDP-1", panel.bounds}, {2, "PJ", overlapping.bounds}})
            << std::optional<DisplayID>() << DisplayID(2) << false;
    }
    void safety()
    {
        QFETCH(Online, online);
        QFETCH(std::optional<QList<DisplayScreen>>, screens);
        QFETCH(std::optional<DisplayID>, main);
        QFETCH(DisplayID, id);
        QFETCH(bool, safe);
        FakeDisplays displays;
        displays.displays = online;
        displays.screenList = screens;
        displays.main = main;
        // Judges the arrangement as it stands at the call, so no announcement or drain is needed.
        QCOMPARE(VenueDisplaySafety::isSafe(displays, id), safe);
    }
};

QTEST_GUILESS_MAIN(TestVenueModel)
#include "TestVenueModel.moc"
