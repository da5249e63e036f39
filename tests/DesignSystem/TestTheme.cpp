/*
 * Pins down the values and functions of Theme: colours written as CSS text, the avatar colour for
 * an index, aliases to the tokens, and fixed lengths and durations. The checks work on plain
 * values and create no widgets, so they run without a GUI application.
 */
#include "DesignSystem/Theme.h"

#include <QTest>

using namespace Zadizo;

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cssWritesAlphaLastAndOnlyWhenTranslucent_data();
    void cssWritesAlphaLastAndOnlyWhenTranslucent();
    void avatarColourWrapsForAnyIndex();
    void aliasesPointAtTheirTokens();
    void lengthsCallersRelyOn();
};

void TestTheme::cssWritesAlphaLastAndOnlyWhenTranslucent_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("css");
    QTest::newRow("bgBase") << Theme::bgBase << "#000000";
    QTest::newRow("stop") << Theme::stop << "#ff5a5f";
    QTest::newRow("text1") << Theme::text1 << "#f5f5f3";
    // Alpha becomes a fourth pair of digits after blue: 0.06 × 255 is 15.3, rounded to 15, which
    // is 0f.
    QTest::newRow("fillSubtle") << Theme::fillSubtle << "#ffffff0f";
    QTest::newRow("scrimVenue") << Theme::scrimVenue << "#000000cc";
    // 0.10 × 255 is exactly 25.5: halves round away from zero
    QTest::newRow("fillControl") << Theme::fillControl << "#ffffff1a";
    // Another half: 0.5 × 255 is 127.5 and goes up to 128, which is 80 in hex.
    QTest::newRow("shadow") << Theme::shadowCard.color << "#00000080";
    QTest::newRow("on") << Theme::on << "#34d399";
    QTest::newRow("avatar1") << Theme::avatarPalette[0] << "#5e9cef";
    // A colour given in HSV has to be converted before its red, green and blue can be written.
    QTest::newRow("not sRGB") << QColor::fromHsvF(0, 1, 1) << "#ff0000";
    // An invalid colour comes out as opaque black and not as empty text.
    QTest::newRow("invalid") << QColor() << "#000000";
}

void TestTheme::cssWritesAlphaLastAndOnlyWhenTranslucent()
{
    QFETCH(QColor, color);
    QFETCH(QString, css);
    QCOMPARE(Theme::css(color), css);
}

void TestTheme::avatarColourWrapsForAnyIndex()
{
    // Each pair is an index and the palette entry it must reach. Negative indices wrap from the
    // end: -7 must give 5, where the C++ remainder of -7 by 6 is -1 and would fall outside the
    // palette.
    const std::pair<long long, int> cases[] = {{0, 0}, {5, 5}, {6, 0}, {7, 1}, {-1, 5}, {-6, 0}, {-7, 5}};
    for (auto [index, entry] : cases)
        QCOMPARE(Theme::avatarColor(index), Theme::avatarPalette[static_cast<std::size_t>(entry)]);
    QCOMPARE(Theme::avatarColor(7), Tokens::Color::avatar2);
    // The smallest value leaves a remainder of -2 by 6, hence entry 4. Negating it first would
    // overflow.
    QCOMPARE(Theme::avatarColor(std::numeric_limits<long long>::min()), Theme::avatarColor(4));
}

void TestTheme::aliasesPointAtTheirTokens()
{
    QCOMPARE(Theme::text1, Theme::ink);
    QCOMPARE(Theme::bgBase, Theme::inkOnInk);
    QCOMPARE(Theme::text2, Tokens::Color::ink2);
    QCOMPARE(Theme::text3, Tokens::Color::ink3);
    QCOMPARE(Theme::avatarPalette.size(), std::size_t(6));
    QCOMPARE(Theme::avatarPalette[5], Tokens::Color::avatar6);
    QCOMPARE(Theme::codeVenue.size, Tokens::Code::codeVenue.size);
    QCOMPARE(Theme::venueWordmark.tracking, Tokens::Venue::wordmark.tracking);
    QCOMPARE(Theme::shadowPanel.radius, Tokens::Shadows::panel.radius);
}

// The numbers the panel and venue views are written against.
void TestTheme::lengthsCallersRelyOn()
{
    const std::pair<double, double> lengths[] = {
        {Theme::controlPanelWidth, 380},
        {Theme::rowHeight, 40},
        {Theme::compactRowHeight, 32},
        {Theme::heroRowHeight, 56},
        {Theme::quietRowHeight, 28},
        {Theme::rowGutter, 12},
        {Theme::panelPadding, 12},
        {Theme::inset, 8},
        {Theme::avatar, 22},
        {Theme::avatarAct, 32},
        {Theme::control, 28},
        {Theme::panelQr, 144},
        {Theme::venueFrame, 1280},
        {Theme::venueGlyphHero, 132},
        {Theme::venueJoinMarkXl, 320},
        {Theme::controlPanelRadius, 18},
        {Theme::groupRadius, 12},
        {Theme::insetRadius, 8},
        {Theme::fast, 0.15},
        {Theme::slow, 0.3},
        {Theme::markBeat, 3},
    };
    // Comparing with == asks for an exact match, where QCOMPARE is fuzzy for doubles. The message
    // is the index of the failing pair, counted from zero.
    for (std::size_t i = 0; i < std::size(lengths); ++i)
        QVERIFY2(lengths[i].first == lengths[i].second, qPrintable(QString::number(i)));
}

QTEST_GUILESS_MAIN(TestTheme)
#include "TestTheme.moc"
