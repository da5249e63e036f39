/*
 * Checks the function that turns a button style and its hovered and pressed flags into colours and
 * measures. Colours are compared with a table that has one entry per state for each style, and
 * measures with a second list that must hold in all four states. Both tests are data-driven, so a
 * failure names the style, and in the colour test the state too. No widget is made: the look is a
 * plain value.
 */
#include "DesignSystem/ButtonLook.h"
#include "DesignSystem/Theme.h"

#include <QTest>

#include <array>

using namespace Zadizo;

namespace {

const QColor clear(0, 0, 0, 0);

// What one state of a style shows: the fill behind the label and the label's colour.
struct Shown
{
    QColor fill;
    QColor label;
    // False only where a press hides the label, as capsuleStop does in both pressed states.
    bool labelVisible = true;
};

// The four states in the order resting, hovered, pressed away from the pointer, pressed under it.
struct Row
{
    const char* name;
    ButtonStyle style;
    // Indexed by the state number of the data function: 0 resting, 1 hovered, 2 pressed only, 3
    // pressed and hovered.
    std::array<Shown, 4> states;
};

Shown s(QColor fill, QColor label, bool visible = true)
{
    return {fill, label, visible};
}

// Several rows differ between the two pressed states: rowLink pressed away from the pointer takes
// the hover fill but keeps its resting text2, and turns to text1 only under the pointer. The first
// two qr rows show that the second flag changes nothing while the first is true.
const std::vector<Row>& table()
{
    using namespace Theme;
    // Built on the first call and then shared, so both the data function and the test index the
    // same rows.
    static const std::vector<Row> rows = {
        {"capsulePrimary",
         ButtonStyles::capsulePrimary,
         {s(ink, inkOnInk), s(ink, inkOnInk), s(text2, inkOnInk), s(text2, inkOnInk)}},
        {"capsulePrimaryLarge",
         ButtonStyles::capsulePrimaryLarge,
         {s(ink, inkOnInk), s(ink, inkOnInk), s(text2, inkOnInk), s(text2, inkOnInk)}},
        {"capsuleSecondary",
         ButtonStyles::capsuleSecondary,
         {s(fillControl, text1), s(lineControl, text1), s(fillSubtle, text1), s(fillSubtle, text1)}},
        {"capsuleStop",
         ButtonStyles::capsuleStop,
         {s(stop, inkOnInk), s(stop, inkOnInk), s(text2, inkOnInk, false), s(text2, inkOnInk, false)}},
        {"rowLink",
         ButtonStyles::rowLink,
         {s(clear, text2), s(fillSubtle, text1), s(fillSubtle, text2), s(fillSubtle, text1)}},
        {"rowLinkStop",
         ButtonStyles::rowLinkStop,
         {s(clear, stop), s(fillSubtle, stop), s(fillSubtle, stop), s(fillSubtle, stop)}},
        {"rowIcon",
         ButtonStyles::rowIcon,
         {s(clear, text1), s(fillControl, text1), s(fillControl, text1), s(fillControl, text1)}},
        {"rowIconLink",
         ButtonStyles::rowIconLink,
         {s(clear, text2), s(fillControl, text1), s(fillControl, text2), s(fillControl, text1)}},
        {"rowIconRemove",
         ButtonStyles::rowIconRemove,
         {s(clear, text2), s(fillControl, stop), s(fillControl, text2), s(fillControl, stop)}},
        {"rowIconStop",
         ButtonStyles::rowIconStop,
         {s(clear, stop), s(fillControl, stop), s(fillControl, stop), s(fillControl, stop)}},
        {"panelRow",
         ButtonStyles::panelRow,
         {s(clear, text1), s(fillSubtle, text1), s(fillControl, text1), s(fillControl, text1)}},
        {"statusPill",
         ButtonStyles::statusPill,
         {s(bgRaised, text2), s(fillControl, text1), s(fillControl, text2), s(fillControl, text1)}},
        {"qr showing",
         QRButtonStyle{true, true},
         {s(on, inkOnInk), s(on, inkOnInk), s(on, inkOnInk), s(on, inkOnInk)}},
        {"qr showing, not enabled",
         QRButtonStyle{true, false},
         {s(on, inkOnInk), s(on, inkOnInk), s(on, inkOnInk), s(on, inkOnInk)}},
        {"qr enabled",
         QRButtonStyle{false, true},
         {s(fillControl, text1), s(fillControl, text1), s(fillControl, text1), s(fillControl, text1)}},
        {"qr not enabled",
         QRButtonStyle{false, false},
         {s(fillSubtle, text3), s(fillSubtle, text3), s(fillSubtle, text3), s(fillSubtle, text3)}},
    };
    return rows;
}

// Transparent colours compare equal whatever their components.
bool sameColor(const QColor& a, const QColor& b)
{
    // QColor's own == also compares the components, so a see-through white would differ from the
    // see-through black of clear although both show nothing.
    return (a.alpha() == 0 && b.alpha() == 0) || a == b;
}

} // namespace

class TestButtonLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillAndLabelFollowHoverAndPress_data();
    void fillAndLabelFollowHoverAndPress();
    void measuresOfEachStyle_data();
    void measuresOfEachStyle();
};

void TestButtonLook::fillAndLabelFollowHoverAndPress_data()
{
    // Carries an index into table() and not the Row itself, so that type need not pass through
    // Qt's metatype system.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<int>("state");
    // The order must match that of Row::states, because the same number picks the name here and
    // the expected entry there.
    const char* states[] = {"resting", "hovered", "pressed", "pressed+hovered"};
    // Makes 16 × 4 = 64 cases. State 2, for example, gives hovered false and pressed true, and
    // state 3 gives both true.
    for (std::size_t r = 0; r < table().size(); ++r)
        for (int state = 0; state < 4; ++state)
            QTest::addRow("%s %s", table()[r].name, states[state])
                << static_cast<int>(r) << (state == 1 || state == 3) << (state >= 2) << state;
}

void TestButtonLook::fillAndLabelFollowHoverAndPress()
{
    QFETCH(int, row);
    QFETCH(bool, hovered);
    QFETCH(bool, pressed);
    QFETCH(int, state);
    const Row& r = table()[static_cast<std::size_t>(row)];
    const Shown& want = r.states[static_cast<std::size_t>(state)];
    const ButtonLook look = ButtonLook::of(r.style, hovered, pressed);
    // On failure the actual colour is printed with its alpha, since several of the expected fills
    // differ from others by transparency.
    QVERIFY2(sameColor(look.fill, want.fill), qPrintable(look.fill.name(QColor::HexArgb)));
    QVERIFY2(sameColor(look.label, want.label), qPrintable(look.label.name(QColor::HexArgb)));
    QCOMPARE(look.labelVisible, want.labelVisible);
    // A pure function: asking again gives the same answer.
    QVERIFY(look == ButtonLook::of(r.style, hovered, pressed));
}

// Lists what each style must measure whatever its state. A zero in fixedWidth means that the width
// is not fixed, and zeros in textSize and weight mean that the style brings no text style.
void TestButtonLook::measuresOfEachStyle_data()
{
    QTest::addColumn<ButtonStyle>("style");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("leading");
    QTest::addColumn<double>("trailing");
    QTest::addColumn<double>("fixedWidth");
    QTest::addColumn<double>("textSize"); // 0: the caller's font
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("shapeOnlyHits");
    using Shape = ButtonLook::Shape;
    // Plain ints, to match the int columns for weight and shape.
    const int semibold = Tokens::Weight::semibold, medium = Tokens::Weight::medium,
              regular = Tokens::Weight::regular;
    const int capsule = int(Shape::capsule), circle = int(Shape::circle), rounded = int(Shape::roundedRect);
    QTest::newRow("primary small") << ButtonStyles::capsulePrimarySmall << 24.0 << 12.0 << 12.0 << 0.0 << 13.0
                                   << semibold << capsule << false;
    // The three capsule sizes are 24, 28 and 32 high. The small one also has narrower insets, 12
    // against 16, while the text stays at 13.
    QTest::newRow("primary") << ButtonStyles::capsulePrimary << 28.0 << 16.0 << 16.0 << 0.0 << 13.0
                             << semibold << capsule << false;
    QTest::newRow("primary large") << ButtonStyles::capsulePrimaryLarge << 32.0 << 16.0 << 16.0 << 0.0 << 13.0
                                   << semibold << capsule << false;
    QTest::newRow("secondary") << ButtonStyles::capsuleSecondary << 28.0 << 16.0 << 16.0 << 0.0 << 13.0
                               << semibold << capsule << false;
    QTest::newRow("stop small") << ButtonStyles::capsuleStopSmall << 24.0 << 12.0 << 12.0 << 0.0 << 13.0
                                << semibold << capsule << false;
    // Wrapped in ButtonStyle because a test row's value must have exactly the type its column was
    // declared with.
    QTest::newRow("stop large") << ButtonStyle(CapsuleStopButtonStyle{CapsuleSize::large}) << 32.0 << 16.0
                                << 16.0 << 0.0 << 13.0 << semibold << capsule << false;
    QTest::newRow("row link") << ButtonStyles::rowLink << 28.0 << 8.0 << 8.0 << 0.0 << 12.0 << medium
                              << capsule << false;
    // Width and height are both 24 and there are no insets, so the circle fills the button, and
    // only the circle takes hits.
    QTest::newRow("row icon") << ButtonStyles::rowIcon << 24.0 << 0.0 << 0.0 << 24.0 << 12.0 << semibold
                              << circle << true;
    // Larger than the plain row icon, 28 against 24, though circle, text size and weight are the
    // same.
    QTest::newRow("row icon stop") << ButtonStyles::rowIconStop << 28.0 << 0.0 << 0.0 << 28.0 << 12.0
                                   << semibold << circle << true;
    // Sets no height, insets, width or text style of its own; only the rounded shape is fixed.
    QTest::newRow("panel row") << ButtonStyles::panelRow << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0 << rounded
                               << false;
    // The insets are uneven on purpose of the expected values, 8 leading and 10 trailing, so
    // swapping the two would fail here.
    QTest::newRow("status pill") << ButtonStyles::statusPill << 24.0 << 8.0 << 10.0 << 0.0 << 12.0 << regular
                                 << capsule << true;
    // The one row that is wider than high with a fixed width, 34 by 24. It has no text style, so
    // size and weight are 0.
    QTest::newRow("qr") << ButtonStyle(QRButtonStyle{false, true}) << 24.0 << 0.0 << 0.0 << 34.0 << 0.0 << 0
                        << rounded << true;
}

void TestButtonLook::measuresOfEachStyle()
{
    QFETCH(ButtonStyle, style);
    QFETCH(double, height);
    QFETCH(double, leading);
    QFETCH(double, trailing);
    QFETCH(double, fixedWidth);
    QFETCH(double, textSize);
    QFETCH(int, weight);
    QFETCH(int, shape);
    QFETCH(bool, shapeOnlyHits);
    // Measures do not move between states.
    for (bool hovered : {false, true})
        for (bool pressed : {false, true}) {
            // Asks again for each of the four states, so a measure that shifts on hover or press
            // fails even if it is right at rest.
            const ButtonLook look = ButtonLook::of(style, hovered, pressed);
            QCOMPARE(look.height, height);
            QCOMPARE(look.insetLeading, leading);
            QCOMPARE(look.insetTrailing, trailing);
            QCOMPARE(look.fixedWidth, fixedWidth);
            // An absent text style is read as 0, the value the data rows use for it. The same goes
            // for the weight below.
            QCOMPARE(look.textStyle ? look.textStyle->size : 0.0, textSize);
            QCOMPARE(look.textStyle ? int(look.textStyle->weight) : 0, weight);
            // Tracking can be checked only where there is a text style, and it must then be 0.
            if (look.textStyle)
                QCOMPARE(look.textStyle->tracking, 0.0);
            QCOMPARE(int(look.shape), shape);
            QCOMPARE(look.hitsShapeOnly, shapeOnlyHits);
        }
}

// Starts without any application object, so ButtonLook::of has to work without one.
QTEST_APPLESS_MAIN(TestButtonLook)
#include "TestButtonLook.moc"
