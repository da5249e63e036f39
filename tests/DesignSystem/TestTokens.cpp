/*
 * Holds the token tables to rules that tie their numbers together: alpha steps, shared base
 * colours, spacing multiples, tracking as a share of the size, and style pairs set apart by
 * weight. Values are read straight from the Tokens namespaces, without Theme or a widget in
 * between. Related tokens therefore have to change together, or the relation between them fails
 * here.
 */
#include "DesignSystem/Tokens.h"

#include <QTest>

#include <cmath>

using namespace Zadizo;

// Relations between the tables, so that a slip in one number shows without restating each one.
class TestTokens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void translucentWhitesStepByTwoHundredths();
    void derivedColoursShareTheirBase();
    void spaceStepsAreMultiplesOfFour();
    void trackingIsAFixedFractionOfTheSize_data();
    void trackingIsAFixedFractionOfTheSize();
    void onlyCodeStylesAreMonospaced();
    void shadowsDifferOnlyInRadiusAndOffset();
};

void TestTokens::translucentWhitesStepByTwoHundredths()
{
    using namespace Tokens::Color;
    // The order carries meaning: the entry at index i must have alpha 0.04 + 0.02 × i, so
    // fillControl at index 3 has 0.10.
    const QColor ascending[] = {lightVenue, fillSubtle, lineHairline, fillControl, lineControl};
    for (int i = 0; i < 5; ++i) {
        // rgb() reports full alpha whatever the colour's own is, so this compares only the three
        // channels and leaves alpha to the next check.
        QCOMPARE(ascending[i].rgb(), QColor(Qt::white).rgb());
        // QColor stores alpha in 16 bits, so 0.1 does not come back exactly. The tolerance covers
        // that and is still far below a step of 0.02.
        QVERIFY2(std::abs(ascending[i].alphaF() - (0.04 + 0.02 * i)) < 1e-4, qPrintable(QString::number(i)));
    }
}

void TestTokens::derivedColoursShareTheirBase()
{
    using namespace Tokens::Color;
    QCOMPARE(bgBase, inkOnInk);
    QCOMPARE(bgBase, QColor(Qt::black));
    QCOMPARE(onFill.rgb(), on.rgb());
    QVERIFY(std::abs(onFill.alphaF() - 0.16) < 1e-4);
    QCOMPARE(scrimVenue.rgb(), QColor(Qt::black).rgb());
    QVERIFY(std::abs(scrimVenue.alphaF() - 0.8) < 1e-4);
    // ink is a warm off-white: blue below red and green
    QCOMPARE(ink.redF(), ink.greenF());
    QVERIFY(ink.blueF() < ink.redF());
    // greys are neutral and darken in order
    for (const QColor& grey : {ink2, ink3, bgRaised}) {
        QCOMPARE(grey.redF(), grey.greenF());
        QCOMPARE(grey.greenF(), grey.blueF());
    }
    // Green can stand for brightness here, because the greys have equal channels and ink's green
    // equals its red.
    QVERIFY(ink.greenF() > ink2.greenF() && ink2.greenF() > ink3.greenF() &&
            ink3.greenF() > bgRaised.greenF());
    // the avatar colours are opaque and all different
    const QColor avatars[] = {avatar1, avatar2, avatar3, avatar4, avatar5, avatar6};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(avatars[i].alpha(), 255);
        // Starting at i + 1 compares each pair once and no colour with itself, 15 pairs for the
        // six colours.
        for (int j = i + 1; j < 6; ++j)
            QVERIFY(avatars[i] != avatars[j]);
    }
}

void TestTokens::spaceStepsAreMultiplesOfFour()
{
    using namespace Tokens::Space;
    // The number in a step's name is its multiplier, so space6 must be 24. The scale has gaps:
    // there is no step for 7 or 9, for instance.
    const std::pair<int, double> steps[] = {{1, space1}, {2, space2},   {3, space3},
                                            {4, space4}, {5, space5},   {6, space6},
                                            {8, space8}, {10, space10}, {14, space14}};
    for (auto [n, value] : steps)
        QCOMPARE(value, 4.0 * n);
    // The small and medium radius repeat spacing steps, 8 and 12, and have to follow them when
    // those change.
    QCOMPARE(Tokens::Radius::radiusSm, space2);
    QCOMPARE(Tokens::Radius::radiusMd, space3);
}

void TestTokens::trackingIsAFixedFractionOfTheSize_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("tracking");
    QTest::addColumn<double>("fraction");
    // The fraction does not depend on the size: the clock's 18 times -0.01 gives -0.18. A negative
    // fraction draws letters closer together and a positive one spreads them.
    QTest::newRow("clock") << Tokens::Panel::clock.size << Tokens::Panel::clock.tracking << -0.01;
    QTest::newRow("holding") << Tokens::Venue::holding.size << Tokens::Venue::holding.tracking << -0.03;
    QTest::newRow("wordmark") << Tokens::Venue::wordmark.size << Tokens::Venue::wordmark.tracking << -0.04;
    QTest::newRow("code") << Tokens::Code::code.size << Tokens::Code::code.tracking << 0.12;
    QTest::newRow("codeLg") << Tokens::Code::codeLg.size << Tokens::Code::codeLg.tracking << 0.22;
    QTest::newRow("codeVenue") << Tokens::Code::codeVenue.size << Tokens::Code::codeVenue.tracking << 0.16;
}

void TestTokens::trackingIsAFixedFractionOfTheSize()
{
    QFETCH(double, size);
    QFETCH(double, tracking);
    QFETCH(double, fraction);
    // The product of two doubles can miss the written decimal by a rounding error, so a tiny
    // difference is allowed.
    QVERIFY2(std::abs(tracking - size * fraction) < 1e-9, qPrintable(QString::number(tracking)));
}

void TestTokens::onlyCodeStylesAreMonospaced()
{
    using namespace Tokens;
    // The styles listed here must have no tracking at all. Clock, holding and wordmark do have
    // some, so they are checked further down for pitch alone.
    const TextStyle plain[] = {Panel::caption, Panel::micro, Panel::body,   Panel::bodyMedium,
                               Panel::row,     Panel::title, Venue::footer, Venue::label};
    for (const TextStyle& s : plain) {
        QVERIFY(!s.mono);
        QCOMPARE(s.tracking, 0.0);
    }
    for (const TextStyle& s : {Code::code, Code::codeLg, Code::codeVenue}) {
        QVERIFY(s.mono);
        QCOMPARE(s.weight, Weight::medium);
    }
    QVERIFY(!Panel::clock.mono && !Venue::holding.mono && !Venue::wordmark.mono);
    // medium and semibold pairs at one size differ in weight only
    QCOMPARE(Panel::body.size, Panel::bodyMedium.size);
    QVERIFY(Panel::body.weight < Panel::bodyMedium.weight);
    QCOMPARE(Panel::row.size, Panel::title.size);
    QVERIFY(Panel::row.weight < Panel::title.weight);
    QCOMPARE(Venue::footer.size, Venue::label.size);
    QVERIFY(Venue::footer.weight < Venue::label.weight);
}

void TestTokens::shadowsDifferOnlyInRadiusAndOffset()
{
    using namespace Tokens::Shadows;
    // Once the two colours are known to be equal, the checks on the panel's colour below hold for
    // the card as well.
    QCOMPARE(panel.color, card.color);
    QCOMPARE(panel.color.rgb(), QColor(Qt::black).rgb());
    QVERIFY(std::abs(panel.color.alphaF() - 0.5) < 1e-4);
    // The panel's shadow must exceed the card's in both blur and drop; one of the two is not
    // enough.
    QVERIFY(panel.radius > card.radius && panel.y > card.y);
}

QTEST_GUILESS_MAIN(TestTokens)
#include "TestTokens.moc"
