/*
 * Checks the venue's holding screen as numbers and as pictures. The layout tests pass a scene and
 * a size to VenueView::holdingLayout, with no widget, and compare the rectangles and fonts with
 * measures for a screen 1280 wide, scaled to the size at hand. One test shows a real widget on a
 * clock moved by hand, to see when its lights move. The last paints scenes straight into images
 * and saves them to be looked at.
 */
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"
#include "Features/Venue/JoinColumn.h"
#include "Features/Venue/VenueView.h"
#include "TestClock.h"
#include "VenueRender.h"
#include "WidgetProbe.h"

#include <QFontMetricsF>
#include <QTest>

#include <chrono>
#include <cmath>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

// The margin is absolute, so it also works where the expected value is 0. Scaled and summed
// doubles rarely agree to the last bit, which rules out a plain equality.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// A macro and not a function, so that a failure returns from the test itself and its message names
// the expression. Both arguments appear twice, so they must have no side effects.
#define NEAR(a, b) QVERIFY2(near((a), (b)), qPrintable(QStringLiteral(#a " is %1, not %2").arg(a).arg(b)))

// The code has eight characters, which is why the layout below shows it in two groups.
const VenueScene::Join join{QStringLiteral("ABCD1234"), QStringLiteral("https://zadizo.live/j/ABCD1234")};

// Measured in the font the text ended up with, so this is the width after any shrinking. A text
// without lines gives 0.
double widestLine(const FittedText& text)
{
    const QFontMetricsF metrics(text.font());
    double widest = 0;
    for (const QString& line : text.lines())
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

class TestVenueView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codeGroupedByCharacter_data();
    void codeGroupedByCharacter();
    void holdingLayout_data();
    void holdingLayout();
    void longTextsShrinkThenCut_data();
    void longTextsShrinkThenCut();
    void emptySponsorKeepsItsSpace();
    void compactHoldsTheLightsStill();
    void renders();
};

// A space goes in after the fourth character only when the code has exactly eight, counted as a
// reader sees them and not in code units. Seven, nine or none stay as they are.
void TestVenueView::codeGroupedByCharacter_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("eight") << "ABCD1234"
                           << "ABCD 1234";
    QTest::newRow("seven") << "ABC1234"
                           << "ABC1234";
    QTest::newRow("nine") << "ABCDE1234"
                          << "ABCDE1234";
    QTest::newRow("empty") << ""
                           << "";
    // e + a combining acute: one character of two code units.
    QTest::newRow("combining marks count once") << QString::fromUtf8("e\u0301e\u0301e\u0301e\u03011234")
                                                << QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301 1234");
    // The accented letter takes two code units, so the length is 8 but only 7 characters are seen,
    // and no space goes in.
    QTest::newRow("eight code units, seven characters")
        << QString::fromUtf8("e\u0301ABCD12") << QString::fromUtf8("e\u0301ABCD12");
    // The thumb with its skin tone is one character and so is the flag: thumb, A, B, flag make the
    // first four, and CDEF the rest. Neither may be split.
    QTest::newRow("emoji with a skin tone, and a flag")
        << QString::fromUtf8("👍🏽AB🇫🇷CDEF") << QString::fromUtf8("👍🏽AB🇫🇷 CDEF");
}

void TestVenueView::codeGroupedByCharacter()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(JoinColumn::shownCode(code), shown);
}

void TestVenueView::holdingLayout_data()
{
    Test::addVenueSizes({1280, 1920});
}

void TestVenueView::holdingLayout()
{
    QFETCH(QSizeF, size);
    // The measures scale with the width alone: 1280 gives 1 and 1920 gives 1.5, where the glyph of
    // 96 becomes 144.
    const double k = size.width() / 1280;
    const double w = size.width(), h = size.height();
    const auto holding = *VenueScene::holding(QStringLiteral("Spring demo night"), join,
                                              QStringLiteral("Ada"), QStringLiteral("Print works"))
                              .asHolding();
    const VenueView::HoldingLayout l = VenueView::holdingLayout(holding, size);
    NEAR(l.k, k);

    // The column, top to bottom, each item centred.
    NEAR(l.glyph.width(), 96 * k);
    NEAR(l.glyph.height(), 96 * k);
    NEAR(l.glyph.center().x(), w / 2);
    QCOMPARE(l.name.text.lines(), QStringList{"Spring demo night"});
    // Pixel sizes of fonts are whole numbers and are rounded after scaling, while the rectangles
    // keep their fractions.
    QCOMPARE(l.name.text.font().pixelSize(), qRound(64 * k));
    // Each top is taken from the bottom of the item above and not from the screen's edge, so the
    // check holds whatever height the font gives a line.
    NEAR(l.name.rect.top(), l.glyph.bottom() + 32 * k);
    NEAR(l.name.rect.center().x(), w / 2);
    QVERIFY(l.sponsor);
    QCOMPARE(l.sponsor->text.font().pixelSize(), qRound(22 * k));
    NEAR(l.sponsor->rect.top(), l.name.rect.bottom() + 16 * k);
    NEAR(l.sponsor->rect.center().x(), w / 2);
    QVERIFY(l.pill);
    NEAR(l.pillAt.y(), l.sponsor->rect.bottom() + 32 * k);
    NEAR(l.pill->size.height(), 52 * k);
    NEAR(l.pillAt.x() + l.pill->size.width() / 2, w / 2);
    QVERIFY(l.join);
    NEAR(l.join->disc.top(), l.pillAt.y() + l.pill->size.height() + 32 * k);

    // The join block: the ring, then the column as high as the ring, 56 apart, centred together.
    const JoinColumn::Layout& column = l.join->column;
    NEAR(l.join->disc.width(), 160 * k);
    NEAR(l.join->disc.height(), 160 * k);
    NEAR(column.rect.left(), l.join->disc.right() + 56 * k);
    NEAR(column.rect.top(), l.join->disc.top());
    NEAR(column.rect.height(), 160 * k);
    // The pair is centred as one piece. With k at 1 and a column 200 wide, the ring would start at
    // 432 and the column run from 648 to 848, which puts the middle at 640.
    NEAR((l.join->disc.left() + column.rect.right()) / 2, w / 2);
    QCOMPARE(column.code.text.lines(), QStringList{"ABCD 1234"});
    QCOMPARE(column.code.text.font().pixelSize(), qRound(44 * k));
    QVERIFY(column.scanAt.text.lines().value(0).startsWith("Scan at "));
    QCOMPARE(column.enter.text.lines(), QStringList{"Or enter the code"});
    NEAR(column.scanAt.rect.top(), column.rect.top());
    NEAR(column.enter.rect.bottom(), column.rect.bottom());
    // The first line is held to the top of the column and the last to its bottom; the code then
    // stands between them with equal gaps.
    NEAR(column.code.rect.top() - column.scanAt.rect.bottom(),
         column.enter.rect.top() - column.code.rect.bottom());
    for (const PlacedText* line : {&column.scanAt, &column.code, &column.enter})
        NEAR(line->rect.left(), column.rect.left());

    // The column stands in the middle of the screen.
    NEAR(l.glyph.top(), h - l.join->disc.bottom());

    // The footer: the mark, then the host, in the bottom-leading corner 56 in.
    NEAR(l.footer.glyph.left(), 56 * k);
    NEAR(l.footer.glyph.width(), 24 * k);
    NEAR(l.footer.host.rect.left(), l.footer.glyph.right() + 16 * k);
    // The taller of the mark and the host's name rests on the margin, and the other is centred on
    // it, so neither reaches below 56.
    NEAR(std::max(l.footer.glyph.bottom(), l.footer.host.rect.bottom()), h - 56 * k);
    NEAR(l.footer.glyph.center().y(), l.footer.host.rect.center().y());
}

void TestVenueView::longTextsShrinkThenCut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sponsor");
    QTest::addColumn<int>("nameLines");
    QTest::addColumn<bool>("cut");

    const QString longName = QStringLiteral("The long spring demo night of the print works, for everyone who "
                                            "builds things in the evenings and shows them");
    const QString longSponsor =
        QStringLiteral("Brought to you by the print works, the bakery on the corner, the "
                       "bicycle shop, the library, the market hall and the good people of the river quarter");
    QTest::newRow("wrapped to two lines, then smaller") << longName << longSponsor << 2 << false;
    QTest::newRow("too long even at the smallest size")
        << (longName + " " + longName + " " + longName) << (longSponsor + " " + longSponsor) << 2 << true;
}

// A long text gives way in steps. The name wraps to two lines and then shrinks, down to half its
// size; the sponsor keeps to one line and shrinks to 0.6. Only a text that is still too wide at
// its smallest size is cut.
void TestVenueView::longTextsShrinkThenCut()
{
    QFETCH(QString, name);
    QFETCH(QString, sponsor);
    QFETCH(int, nameLines);
    QFETCH(bool, cut);
    for (const QSizeF size : {QSizeF(1280, 720), QSizeF(1920, 1080)}) {
        const double k = size.width() / 1280;
        // The width less a margin of 56 on both sides: 1168 of 1280, and 1752 of 1920.
        const double room = size.width() - 112 * k;
        const auto holding = *VenueScene::holding(name, std::nullopt, std::nullopt, sponsor).asHolding();
        const VenueView::HoldingLayout l = VenueView::holdingLayout(holding, size);
        QVERIFY(!l.pill && !l.join);

        QCOMPARE(l.name.text.lines().size(), nameLines);
        QVERIFY(l.name.text.scale() < 1);
        QVERIFY(l.name.text.scale() >= 0.5);
        QVERIFY(widestLine(l.name.text) <= room);
        QCOMPARE(l.name.text.cut(), cut);
        if (cut) {
            // A cut name must already be at its floor: 32 pixels on the smaller screen and 48 on
            // the larger.
            QCOMPARE(l.name.text.font().pixelSize(), qRound(64 * k * 0.5));
            QVERIFY(l.name.text.lines().back().endsWith(u'…'));
        }

        QVERIFY(l.sponsor);
        QCOMPARE(l.sponsor->text.lines().size(), 1);
        QVERIFY(l.sponsor->text.scale() < 1);
        // 0.6 has no exact binary form, so a scale that has reached the floor may lie a hair below
        // it. The 0.5 above is exact and needs no margin.
        QVERIFY(l.sponsor->text.scale() >= 0.6 - 1e-9);
        QVERIFY(widestLine(l.sponsor->text) <= room);
        QCOMPARE(l.sponsor->text.cut(), cut);
    }
}

// A sponsor left out and one that is empty are different cases: QString() still fills the
// optional, so the line is laid out with no height but with the gap above it.
void TestVenueView::emptySponsorKeepsItsSpace()
{
    const QSizeF size(1280, 720);
    const VenueView::HoldingLayout without =
        VenueView::holdingLayout(*VenueScene::holding(QStringLiteral("Demo night")).asHolding(), size);
    const VenueView::HoldingLayout empty = VenueView::holdingLayout(
        *VenueScene::holding(QStringLiteral("Demo night"), std::nullopt, std::nullopt, QString()).asHolding(),
        size);
    QVERIFY(!without.sponsor);
    QVERIFY(empty.sponsor);
    // The screen is 1280 wide, so the scale is 1 and the measures stand here unscaled.
    NEAR(empty.sponsor->rect.top(), empty.name.rect.bottom() + 16);
    NEAR(empty.sponsor->rect.height(), 0);
    // Only the 16 above it: the column moves up by half of that.
    NEAR(without.glyph.top() - empty.glyph.top(), 8);
}

void TestVenueView::compactHoldsTheLightsStill()
{
    Test::TestClock clock;
    VenueView view(clock);
    view.resize(228, 129);
    view.setScene(VenueScene::holding(QStringLiteral("Demo night"), join));
    view.setCompact(true);
    view.show();
    Test::TestClock::settle();
    const double shown = view.time();
    const QImage first = Test::render(&view);
    // Time passes on the clock, yet neither the view's time nor a single pixel may change while
    // the view is compact.
    clock.advance(2s);
    Test::TestClock::settle();
    QCOMPARE(view.time(), shown);
    QCOMPARE(Test::render(&view), first);

    view.setCompact(false);
    clock.advance(1s);
    Test::TestClock::settle();
    // The clock ran on while the view stood still: the 2 seconds from before and the 1 second
    // after both count, 3 in all. The bound of 2.9 leaves room for rounding.
    QVERIFY(view.time() > shown + 2.9);
    QVERIFY(Test::render(&view) != first);
}

void TestVenueView::renders()
{
    // One moment shared by all the pictures, passed to the painting as an argument, so no clock or
    // widget takes part.
    const double t = Test::evening();
    const QSize venue(1920, 1080);
    const auto holding = VenueScene::holding(QStringLiteral("Spring demo night"), join, std::nullopt,
                                             QStringLiteral("Hosted by the print works"));
    const struct
    {
        const char* file;
        QSize size;
        VenueScene scene;
    } renders[] = {
        {"venue-curtain.png", venue, VenueScene::curtain()},
        {"venue-holding.png", venue, holding},
        {"venue-holding-reconnecting.png", venue,
         VenueScene::holding(QStringLiteral("Spring demo night"), std::nullopt,
                             QStringLiteral("Ada Lovelace"))},
        {"venue-holding-preview.png", QSize(228, 129), holding},
    };
    for (const auto& r : renders) {
        const QImage image =
            Test::picture(r.size, [&](QPainter& p, QSizeF s) { VenueView::paint(p, s, r.scene, t); });
        // The ground is black to every edge.
        QCOMPARE(Test::distance(image.pixelColor(0, 0), Theme::bgBase), 0);
        // Two opposite corners are checked before the image is saved; a wrong ground ends the
        // test, and that picture and those after it are not written.
        QCOMPARE(Test::distance(image.pixelColor(r.size.width() - 1, r.size.height() - 1), Theme::bgBase), 0);
        QVERIFY(Test::saveRender(image, QString::fromLatin1(r.file)));
    }
}

// The widget and the font metrics need a full GUI application, not just a core one.
QTEST_MAIN(TestVenueView)
#include "TestVenueView.moc"
