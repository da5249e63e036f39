/*
 * Checks how text is fitted to a width: it wraps at full size if it may, then shrinks down to a
 * minimum scale, and is cut with an ellipsis only after that. The table test derives each width
 * from the fonts in use, so its rows don't depend on fixed pixel counts. Another test sweeps the
 * width over text made of multi-part characters, and the last one draws a fitted text and measures
 * where the ink landed.
 */
#include "Core/Graphemes.h"
#include "DesignSystem/FittedText.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Zadizo;

namespace {

// Width of the text on one line with no fitting, the yardstick for the widths and limits below.
double fullWidth(const QString& text, const Tokens::TextStyle& style, double k = 1)
{
    return QFontMetricsF(Styling::font(style, k)).horizontalAdvance(text);
}

} // namespace

class TestFittedText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsWrapsShrinksCuts_data();
    void fitsWrapsShrinksCuts();
    void cutsWholeCharacters_data();
    void cutsWholeCharacters();
    void drawsLinesWhereAsked();
};

// The expected font size: unchanged, strictly between full and minimum, or exactly at the minimum.
enum class Size { full, smaller, smallest };
Q_DECLARE_METATYPE(Size)

void TestFittedText::fitsWrapsShrinksCuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<double>("minimumScale");
    // The width available: that of this text on one line at this share of the full size, plus a pixel.
    QTest::addColumn<QString>("widthOf");
    // Share of the full size at which that text is measured; 0.7 leaves just enough room for the
    // text once it has shrunk to 70 percent.
    QTest::addColumn<double>("atSize");
    QTest::addColumn<QStringList>("lines"); // a line ending in … says only how it starts
    QTest::addColumn<Size>("size");

    const QString name = QStringLiteral("Spring demo night at the print works");
    // Two lines are allowed but one is enough, so the text must not be wrapped.
    QTest::newRow("fits") << name << 2 << 0.5 << name << 1.0 << QStringList{name} << Size::full;
    QTest::newRow("wraps before it shrinks")
        << name << 2 << 0.5 << "Spring demo night at the" << 1.0
        << QStringList{"Spring demo night at the", "print works"} << Size::full;
    QTest::newRow("shrinks on one line")
        << name << 1 << 0.5 << name << 0.7 << QStringList{name} << Size::smaller;
    // Even at the minimum only "Spring demo" would fit, and the ellipsis needs room as well, so
    // only "Spring" is certain to be kept.
    QTest::newRow("cut at half size")
        << name << 1 << 0.5 << "Spring demo" << 0.5 << QStringList{"Spring…"} << Size::smallest;
    QTest::newRow("two lines, then cut")
        << name << 2 << 0.5 << "Spring demo" << 0.5 << QStringList{"Spring demo", "night…"} << Size::smallest;
    // There is no blank to break at, so the second line is of no use and the word has to shrink.
    QTest::newRow("a word longer than the line shrinks first")
        << QStringLiteral("Supercalifragilistic") << 2 << 0.5 << "Supercalifragilistic" << 0.8
        << QStringList{"Supercalifragilistic"} << Size::smaller;
    QTest::newRow("line breaks count as blanks")
        << QStringLiteral("Spring\ndemo") << 1 << 0.5 << "Spring demo" << 1.0 << QStringList{"Spring demo"}
        << Size::full;
}

void TestFittedText::fitsWrapsShrinksCuts()
{
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(double, minimumScale);
    QFETCH(QString, widthOf);
    QFETCH(double, atSize);
    QFETCH(QStringList, lines);
    QFETCH(Size, size);
    const auto style = Theme::venueHolding;
    // A factor other than 1 shows that the fitted scale is relative to the enlarged size: text
    // that fits reports 1.0, not 1.5.
    const double k = 1.5;
    const int full = Styling::font(style, k).pixelSize();
    // Turns a whole pixel size back into a factor on the style: for a style of size 20, 21 pixels
    // give 1.05.
    const auto atPixels = [&](int pixels) { return pixels / style.size; };
    // Measured at a whole pixel size, as the fitted font has one: a full size of 30 at 0.7 is
    // measured at 21. The extra pixel absorbs rounding.
    const double available = fullWidth(widthOf, style, atPixels(std::lround(full * atSize))) + 1;
    const FittedText fitted = FittedText::fit(text, style, k, available, maxLines, minimumScale);

    // A failed comparison leaves the function, so the loop below can't index past the fitted
    // lines.
    QCOMPARE(fitted.lines().size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].endsWith(u'…'))
            QVERIFY2(fitted.lines()[i].startsWith(lines[i].chopped(1)) && fitted.lines()[i].endsWith(u'…'),
                     qPrintable(fitted.lines()[i]));
        else
            QCOMPARE(fitted.lines()[i], lines[i]);
    }
    QCOMPARE(fitted.cut(), lines.back().endsWith(u'…'));
    const QFontMetricsF metrics(fitted.font());
    for (const QString& line : fitted.lines())
        QVERIFY2(metrics.horizontalAdvance(line) <= available, qPrintable(line));

    const int pixels = fitted.font().pixelSize();
    // Rounded up so that the font never falls below the minimum: a full size of 33 at 0.5 gives
    // 17, not 16.
    const int smallest = static_cast<int>(std::ceil(full * minimumScale));
    switch (size) {
    case Size::full:
        QCOMPARE(pixels, full);
        QCOMPARE(fitted.scale(), 1.0);
        break;
    case Size::smaller:
        QVERIFY(pixels < full && pixels > smallest);
        // The largest size that fits: one pixel more would not.
        QVERIFY(fullWidth(fitted.lines().front(), style, atPixels(pixels + 1)) > available);
        break;
    case Size::smallest:
        QCOMPARE(pixels, smallest);
        // The scale is the ratio of the whole pixel sizes, 17 / 33 in that case, and not the
        // minimum that was asked for.
        QCOMPARE(fitted.scale(), static_cast<double>(smallest) / full);
        break;
    }
    // Tracking follows the size.
    QCOMPARE(fitted.font().letterSpacing(), Styling::font(style, atPixels(pixels)).letterSpacing());
}

void TestFittedText::cutsWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    // In each row one visible character is several code points: a letter with its accent, a hand
    // with its skin tone, people joined into a family, or two letters forming a flag. A cut inside
    // one would change what is seen.
    QTest::newRow("combining marks") << QString::fromUtf8(
        "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301");
    QTest::newRow("skin tones") << QString::fromUtf8(
        "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽");
    QTest::newRow("joined family") << QString::fromUtf8("👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧👩‍👩"
                                                        "‍👧");
    QTest::newRow("flags") << QString::fromUtf8("🇩🇪🇫🇷🇯🇵🇧🇷🇨🇦🇮🇹🇪🇸🇳🇱");
}

// Wherever the width falls, the kept text ends between two user-perceived characters.
void TestFittedText::cutsWholeCharacters()
{
    QFETCH(QString, text);
    const auto style = Theme::venueLabel;
    const auto bounds = Graphemes::boundaries(text);
    const double whole = fullWidth(text, style);
    int cuts = 0;
    // The shares stay below the minimum scale of 0.6, so shrinking alone should not be enough. The
    // small steps make the cut fall at many places within the characters.
    for (double share = 0.2; share < 0.55; share += 0.02) {
        const FittedText fitted = FittedText::fit(text, style, 1, whole * share, 1, 0.6);
        QCOMPARE(fitted.lines().size(), 1);
        const QString line = fitted.lines().front();
        if (!fitted.cut())
            continue;
        ++cuts;
        QVERIFY(line.endsWith(u'…'));
        // The ellipsis is one unit long, so the rest of the length is the place of the cut. With
        // accented letters of two units, a line of 5 was cut at 4, a boundary; 3 would part a
        // letter from its accent.
        QVERIFY2(bounds.contains(line.size() - 1), qPrintable(line));
        QVERIFY(text.startsWith(line.chopped(1)));
    }
    // Guards against a pass in which no width led to a cut and nothing was checked.
    QVERIFY(cuts > 0);
}

void TestFittedText::drawsLinesWhereAsked()
{
    const FittedText fitted = FittedText::fit("Spring demo night", Theme::venueHolding, 0.5, 2000, 2, 0.5);
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    // Repaints the image and returns the box around the ink. In white on black the red channel
    // shows coverage, and the threshold of 128 drops faint edges.
    const auto inkedColumns = [&](Qt::Alignment alignment) {
        image.fill(Qt::black);
        QPainter p(&image);
        fitted.draw(p, QRectF(0, 0, 400, 200), alignment, Qt::white);
        p.end();
        // Starts inside out, so the first inked pixel sets all four sides.
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) > 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        return QRect(QPoint(left, top), QPoint(right, bottom));
    };
    const QRect leading = inkedColumns(Qt::AlignLeft | Qt::AlignVCenter);
    const QRect centred = inkedColumns(Qt::AlignHCenter | Qt::AlignVCenter);
    // The small allowance is for the blank space a font leaves before its first letter.
    QVERIFY(leading.left() <= 3);
    QVERIFY(std::abs((centred.left() + centred.right()) / 2 - 200) <= 2);
    // Looser than the horizontal check, because the ink of a line need not sit in the middle of
    // its height.
    QVERIFY(std::abs((centred.top() + centred.bottom()) / 2 - 100) <= 6);
    // Alignment may move the text but not change its size.
    QCOMPARE(centred.width(), leading.width());
}

QTEST_MAIN(TestFittedText)
#include "TestFittedText.moc"
