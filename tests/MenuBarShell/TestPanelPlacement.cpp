/*
 * Checks the geometry rules for placing a panel and its flyout, using plain rectangles and made-up
 * screen descriptions instead of real windows. The rules cover the default and the saved place,
 * clamping to a screen, the choice of a screen, the edges kept on a resize and the flyout's frame.
 * Most cases are table rows that a _data slot supplies to the test slot of the same name. Saved
 * places, clamping and screen choice share two constant screens, and their order in the list
 * matters, because some rules take the first screen met.
 */
#include "MenuBarShell/PanelPlacement.h"

#include <QTest>

using namespace Zadizo;
using Anchors = PanelPlacement::Anchors;

// Data columns store their values through Qt's meta-type system. The macro has to stand at global
// scope, ahead of the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(std::optional<QPoint>)
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

// The test display: LEFT primary, RIGHT beside it, with a desktop bar on top of LEFT.
const ScreenInfo left{"LEFT", QRect(0, 0, 1280, 800), QRect(0, 24, 1280, 776)};
// RIGHT starts at x 1280, where LEFT ends, and reaches 3200. It has no bar, so its two rectangles
// are equal.
const ScreenInfo right{"RIGHT", QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1080)};

// The name is captured by value, so the returned rule stays valid after the argument is gone.
PanelPlacement::AllowedScreens allowOnly(const QString& name)
{
    return [name](const ScreenInfo& screen) { return screen.name == name; };
}

// Refusing every screen differs from passing an empty rule, which sets no restriction.
PanelPlacement::AllowedScreens allowNone()
{
    return [](const ScreenInfo&) { return false; };
}

} // namespace

// Qt Test runs the private slots in the order declared, and calls a slot ending in _data only to
// fill the table for its partner.
class TestPanelPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultPlace_data();
    void defaultPlace();
    void savedOrigin_data();
    void savedOrigin();
    void savedValueReadsBack();
    void savedFrame_data();
    void savedFrame();
    void clamped_data();
    void clamped();
    void clampedAgainstScreens();
    void homeScreen();
    void screenOf();
    void anchors_data();
    void anchors();
    void resizedKeepsAnchoredEdges_data();
    void resizedKeepsAnchoredEdges();
    void flyoutFrame_data();
    void flyoutFrame();
};

void TestPanelPlacement::defaultPlace_data()
{
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("topLeft");
    // The panel sits 16 from the right edge and 8 from the top of the visible frame: 1440 - 380 -
    // 16 = 1044.
    QTest::newRow("one screen") << QRect(0, 0, 1440, 875) << 380 << QPoint(1044, 8);
    // Both distances count from the visible frame, not the whole screen: the bar's 24 plus 8 gives
    // y 32.
    QTest::newRow("below a desktop bar") << left.visibleFrame << 380 << QPoint(884, 32);
    // The screen's own offset has to be added: 1280 + 1920 - 380 - 16 = 2804.
    QTest::newRow("screen right of another") << right.visibleFrame << 380 << QPoint(2804, 8);
}

void TestPanelPlacement::defaultPlace()
{
    QFETCH(QRect, visible);
    QFETCH(int, width);
    QFETCH(QPoint, topLeft);
    QCOMPARE(PanelPlacement::defaultPlace(width, visible), topLeft);
}

// A stored value gives an origin only if it is a list of exactly four finite numbers; anything
// else gives an empty optional. The bad entry may be one that the origin itself doesn't use, since
// the length of the list counts too.
void TestPanelPlacement::savedOrigin_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<std::optional<QPoint>>("origin");
    const std::optional<QPoint> none;
    QTest::newRow("four numbers") << QVariant(QVariantList{100, 200.4, 380, 500})
                                  << std::optional(QPoint(100, 200));
    // Cutting off the fraction would turn -40.6 into -40; the expected -41 rules that out.
    QTest::newRow("negative reals") << QVariant(QVariantList{-40.6, -3.0, 380.0, 500.0})
                                    << std::optional(QPoint(-41, -3));
    // A settings file hands numbers back as text.
    QTest::newRow("numbers read back as text")
        << QVariant(QStringList{"100", "200", "380", "500"}) << std::optional(QPoint(100, 200));
    QTest::newRow("three numbers") << QVariant(QVariantList{100, 200, 380}) << none;
    QTest::newRow("five numbers") << QVariant(QVariantList{100, 200, 380, 500, 1}) << none;
    QTest::newRow("four words") << QVariant(QStringList{"a", "b", "c", "d"}) << none;
    QTest::newRow("a word among numbers") << QVariant(QVariantList{100, "x", 380, 500}) << none;
    QTest::newRow("not a number") << QVariant(QVariantList{qQNaN(), 200, 380, 500}) << none;
    QTest::newRow("infinite") << QVariant(QVariantList{100, qInf(), 380, 500}) << none;
    // QVariant can convert a bool to a number, so a successful conversion alone is not enough to
    // accept an entry.
    QTest::newRow("a truth value") << QVariant(QVariantList{true, 200, 380, 500}) << none;
    QTest::newRow("one text") << QVariant(QString("100,200,380,500")) << none;
    QTest::newRow("one number") << QVariant(100) << none;
    QTest::newRow("nothing") << QVariant() << none;
}

void TestPanelPlacement::savedOrigin()
{
    QFETCH(QVariant, stored);
    QFETCH(std::optional<QPoint>, origin);
    QCOMPARE(PanelPlacement::savedOrigin(stored), origin);
}

// Writing and reading have to agree on the layout: the height is the fourth entry, and the origin
// comes back unchanged, negative x included.
void TestPanelPlacement::savedValueReadsBack()
{
    const QVariant value = PanelPlacement::savedValue(QRect(-12, 34, 380, 620));
    QCOMPARE(value.toList().size(), 4);
    QCOMPARE(value.toList().at(3).toDouble(), 620.0);
    QCOMPARE(PanelPlacement::savedOrigin(value), std::optional(QPoint(-12, 34)));
}

// The frame takes its origin from the stored value and its size from the caller: each stored
// height is 500, yet the expected one is 620. In the straddling row the panel spans x 1100 to
// 1480, with 180 on LEFT and 200 on RIGHT. It is still refused, as the larger share does not count
// here.
void TestPanelPlacement::savedFrame_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<std::optional<QRect>>("frame");
    const std::optional<QRect> none;
    QTest::newRow("the saved place with the current size")
        << QVariant(QVariantList{100, 200, 380, 500}) << QString()
        << std::optional(QRect(100, 200, 380, 620));
    QTest::newRow("on an allowed screen") << QVariant(QVariantList{1500, 100, 380, 500}) << "RIGHT"
                                          << std::optional(QRect(1500, 100, 380, 620));
    // Straddling both screens: LEFT comes first in the screens' order, and it decides.
    QTest::newRow("meets a disallowed screen first")
        << QVariant(QVariantList{1100, 100, 380, 500}) << "RIGHT" << none;
    QTest::newRow("on a disallowed screen") << QVariant(QVariantList{100, 200, 380, 500}) << "RIGHT" << none;
    QTest::newRow("on no screen") << QVariant(QVariantList{5000, 200, 380, 500}) << QString() << none;
    QTest::newRow("three numbers") << QVariant(QVariantList{100, 200, 380}) << QString() << none;
    QTest::newRow("four words") << QVariant(QStringList{"a", "b", "c", "d"}) << QString() << none;
    QTest::newRow("nothing") << QVariant() << QString() << none;
}

void TestPanelPlacement::savedFrame()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, allowed);
    QFETCH(std::optional<QRect>, frame);
    // An empty name in the table stands for no rule at all, so the default-constructed one is
    // passed.
    const auto rule = allowed.isEmpty() ? PanelPlacement::AllowedScreens() : allowOnly(allowed);
    QCOMPARE(PanelPlacement::savedFrame(stored, QSize(380, 620), {left, right}, rule), frame);
}

void TestPanelPlacement::clamped_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QRect>("result");
    const QRect v(100, 50, 1000, 700); // far edges at x 1100, y 750
    QTest::newRow("inside stays") << QRect(200, 100, 380, 400) << v << QRect(200, 100, 380, 400);
    // The panel is shifted, never shrunk: 1100 - 380 = 720 puts its right edge on the frame's.
    QTest::newRow("past the right edge") << QRect(900, 100, 380, 400) << v << QRect(720, 100, 380, 400);
    QTest::newRow("past the left edge") << QRect(20, 100, 380, 400) << v << QRect(100, 100, 380, 400);
    QTest::newRow("above the top") << QRect(200, 0, 380, 400) << v << QRect(200, 50, 380, 400);
    // The same sum vertically: 750 - 400 = 350.
    QTest::newRow("below the bottom") << QRect(200, 500, 380, 400) << v << QRect(200, 350, 380, 400);
    QTest::newRow("past a corner") << QRect(2000, 2000, 380, 400) << v << QRect(720, 350, 380, 400);
    // When the width cannot fit, the left edge wins: x becomes 0 and 100 of the 300 stick out on
    // the right.
    QTest::newRow("wider than the frame")
        << QRect(40, 100, 300, 400) << QRect(0, 0, 200, 700) << QRect(0, 100, 300, 400);
    // The title strip is at the top: a panel taller than its screen keeps it there.
    QTest::newRow("taller than the frame, low") << QRect(200, 300, 380, 900) << v << QRect(200, 50, 380, 900);
    QTest::newRow("taller than the frame, high")
        << QRect(200, -400, 380, 900) << v << QRect(200, 50, 380, 900);
}

void TestPanelPlacement::clamped()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, visible);
    QFETCH(QRect, result);
    QCOMPARE(PanelPlacement::clamped(rect, visible), result);
}

// The overload taking screens first picks one, then clamps to its visible frame. The panel at x
// 1200 has 80 on LEFT and 300 on RIGHT, yet lands on LEFT at x 1280 - 380 = 900 and y 800 - 400 =
// 400.
void TestPanelPlacement::clampedAgainstScreens()
{
    const QList<ScreenInfo> both{left, right};
    // The first screen met decides, even when more of the panel is on another.
    QCOMPARE(PanelPlacement::clamped(QRect(1200, 500, 380, 400), both, "LEFT", {}),
             QRect(900, 400, 380, 400));
    // Only RIGHT is touched, so LEFT being the named home plays no part: x is 3200 - 380 = 2820
    // and y is 1080 - 400 = 680.
    QCOMPARE(PanelPlacement::clamped(QRect(2900, 900, 380, 400), both, "LEFT", {}),
             QRect(2820, 680, 380, 400));
    // Where no screen is (RIGHT was unplugged), the home screen takes the panel.
    QCOMPARE(PanelPlacement::clamped(QRect(2000, 100, 380, 400), {left}, "LEFT", {}),
             QRect(900, 100, 380, 400));
    // The panel ends at x -520, off both screens. The named home LEFT is not allowed, so RIGHT
    // serves as home and its left edge sets x to 1280.
    QCOMPARE(PanelPlacement::clamped(QRect(-900, 100, 380, 400), both, "LEFT", allowOnly("RIGHT")),
             QRect(1280, 100, 380, 400));
    // With no screens there is nothing to clamp to, and the rectangle comes back untouched.
    QCOMPARE(PanelPlacement::clamped(QRect(5, 6, 7, 8), {}, QString(), {}), QRect(5, 6, 7, 8));
}

// The named screen is taken if the rule allows it, otherwise an allowed one. If the rule allows
// none, the named screen is used all the same, and if that name is unknown, the first in the list.
// The result is empty only for an empty list.
void TestPanelPlacement::homeScreen()
{
    const QList<ScreenInfo> both{left, right};
    const auto nameOf = [](const std::optional<ScreenInfo>& screen) { return screen ? screen->name : "-"; };
    QCOMPARE(nameOf(PanelPlacement::homeScreen(both, "LEFT", {})), "LEFT");
    QCOMPARE(nameOf(PanelPlacement::homeScreen(both, "RIGHT", {})), "RIGHT");
    QCOMPARE(nameOf(PanelPlacement::homeScreen(both, "LEFT", allowOnly("RIGHT"))), "RIGHT");
    QCOMPARE(nameOf(PanelPlacement::homeScreen(both, "RIGHT", allowNone())), "RIGHT");
    QCOMPARE(nameOf(PanelPlacement::homeScreen(both, "GONE", allowNone())), "LEFT");
    QCOMPARE(nameOf(PanelPlacement::homeScreen({}, "LEFT", {})), "-");
}

// The largest overlap decides here, unlike in clamped and savedFrame, where the first screen met
// does. At x 1000 the panel has 280 on LEFT and 100 on RIGHT, so LEFT wins.
void TestPanelPlacement::screenOf()
{
    const QList<ScreenInfo> both{left, right};
    const auto nameOf = [&](const QRect& frame) {
        const auto screen = PanelPlacement::screenOf(frame, both);
        return screen ? screen->name : "-";
    };
    QCOMPARE(nameOf(QRect(100, 100, 380, 400)), "LEFT");
    QCOMPARE(nameOf(QRect(1200, 100, 380, 400)), "RIGHT"); // most of it is on RIGHT
    QCOMPARE(nameOf(QRect(1000, 100, 380, 400)), "LEFT");
    QCOMPARE(nameOf(QRect(100, 900, 380, 400)), "-"); // under LEFT, which is only 800 high
    QCOMPARE(nameOf(QRect(4000, 100, 380, 400)), "-");
}

// The first flag of Anchors is for the top, the second for the right. Each compares the panel's
// centre with the screen's.
void TestPanelPlacement::anchors_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<Anchors>("anchors");
    const QRect screen(0, 0, 1280, 800); // centre (640, 400)
    QTest::newRow("top right") << QRect(884, 8, 380, 300) << Anchors{true, true};
    QTest::newRow("top left") << QRect(10, 8, 380, 300) << Anchors{true, false};
    QTest::newRow("bottom right") << QRect(884, 480, 380, 300) << Anchors{false, true};
    QTest::newRow("bottom left") << QRect(10, 480, 380, 300) << Anchors{false, false};
    // Exactly centred counts as neither top nor right.
    QTest::newRow("centred") << QRect(450, 250, 380, 300) << Anchors{false, false};
    // The centre is now (641, 399), past the middle to the right and above it, so both flags turn
    // on.
    QTest::newRow("one past the centre") << QRect(451, 249, 380, 300) << Anchors{true, true};
}

void TestPanelPlacement::anchors()
{
    QFETCH(QRect, frame);
    QFETCH(Anchors, anchors);
    QCOMPARE(PanelPlacement::anchors(frame, QRect(0, 0, 1280, 800)), anchors);
    // Against the screen's own frame, wherever that screen is.
    QCOMPARE(PanelPlacement::anchors(frame.translated(1280, 0), QRect(1280, 0, 1280, 800)), anchors);
}

// The anchored edges stay put and the opposite ones move. With the bottom kept at 600, a height of
// 520 gives y 80 and a height of 300 gives y 300. With the right edge kept at 880, a width of 420
// gives x 460.
void TestPanelPlacement::resizedKeepsAnchoredEdges_data()
{
    QTest::addColumn<Anchors>("anchors");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("result");
    // From (500, 200, 380, 400): left 500, right 880, top 200, bottom 600.
    QTest::newRow("grows, top kept") << Anchors{true, true} << QSize(380, 520) << QRect(500, 200, 380, 520);
    QTest::newRow("grows, bottom kept")
        << Anchors{false, true} << QSize(380, 520) << QRect(500, 80, 380, 520);
    QTest::newRow("shrinks, bottom kept")
        << Anchors{false, false} << QSize(380, 300) << QRect(500, 300, 380, 300);
    QTest::newRow("widens, right kept")
        << Anchors{true, true} << QSize(420, 400) << QRect(460, 200, 420, 400);
    QTest::newRow("widens, left kept")
        << Anchors{true, false} << QSize(420, 400) << QRect(500, 200, 420, 400);
}

void TestPanelPlacement::resizedKeepsAnchoredEdges()
{
    QFETCH(Anchors, anchors);
    QFETCH(QSize, size);
    QFETCH(QRect, result);
    QCOMPARE(PanelPlacement::resized(QRect(500, 200, 380, 400), size, anchors), result);
}

// The flyout takes its x and width from the area and starts 8 below it. Its height is the
// content's, cut to what is left above a margin of 8 at the screen's bottom. An empty optional
// means that no flyout can be shown.
void TestPanelPlacement::flyoutFrame_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<std::optional<QRect>>("frame");
    const std::optional<QRect> none;
    // On a visible frame (0, 0, 1440, 900) an area whose lower edge is at 400 leaves 900 - 8 - 408 = 484.
    QTest::newRow("fits") << QRect(20, 372, 340, 28) << 120 << std::optional(QRect(20, 408, 340, 120));
    QTest::newRow("taller than the room")
        << QRect(20, 372, 340, 28) << 600 << std::optional(QRect(20, 408, 340, 484));
    QTest::newRow("exactly the room")
        << QRect(20, 372, 340, 28) << 484 << std::optional(QRect(20, 408, 340, 484));
    // The area ends at 883, so the flyout starts at 891, and the limit of 900 - 8 = 892 leaves a
    // height of 1. One pixel lower, in the next row, the room is 0.
    QTest::newRow("one pixel of room")
        << QRect(20, 855, 340, 28) << 50 << std::optional(QRect(20, 891, 340, 1));
    QTest::newRow("no room") << QRect(20, 856, 340, 28) << 50 << none;
    QTest::newRow("below the screen") << QRect(20, 1200, 340, 28) << 50 << none;
    QTest::newRow("no width") << QRect(20, 372, 0, 28) << 120 << none;
    QTest::newRow("no content") << QRect(20, 372, 340, 28) << 0 << none;
}

void TestPanelPlacement::flyoutFrame()
{
    QFETCH(QRect, area);
    QFETCH(int, contentHeight);
    QFETCH(std::optional<QRect>, frame);
    // The visible frame is the same for every row, so the table's sums all count from a bottom
    // edge of 900.
    QCOMPARE(PanelPlacement::flyoutFrame(area, QRect(0, 0, 1440, 900), contentHeight), frame);
}

// No application object is created, which is enough as long as the tests use only value types and
// no widgets or real screens.
QTEST_APPLESS_MAIN(TestPanelPlacement)
#include "TestPanelPlacement.moc"
