/*
 * Checks the Styling helpers that turn text styles and shadows into Qt fonts, effects and painted
 * pixels. Fonts and scaled shadows are compared as numbers. Painted shadows and digits are drawn
 * on a transparent image, so that the alpha left behind shows where the ink fell.
 */
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <cmath>

using namespace Zadizo;

// Makes TextStyle a metatype, the form in which QTest carries values from a data row to QFETCH.
Q_DECLARE_METATYPE(Tokens::TextStyle)

class TestStyling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scaledStylesScaleSizeAndTrackingNotWeight_data();
    void scaledStylesScaleSizeAndTrackingNotWeight();
    void widgetsTakeFontAndTracking();
    void shadowsScaleRadiusAndOffsetOnly();
    void paintedShadowFallsBelowTheShape();
    void digitsTakeCellsOfOneWidth();
};

void TestStyling::scaledStylesScaleSizeAndTrackingNotWeight_data()
{
    QTest::addColumn<Tokens::TextStyle>("style");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("tracking");
    // Size and tracking are both multiplied by the scale: the wordmark's 112 and -4.48 become 168
    // and -6.72 at 1.5.
    QTest::newRow("codeVenue half") << Theme::codeVenue << 0.5 << 22 << 3.52;
    QTest::newRow("wordmark 1.5") << Theme::venueWordmark << 1.5 << 168 << -6.72;
    QTest::newRow("clock unscaled") << Theme::clock << 1.0 << 18 << -0.18;
    // The scale is a screen width over the 1280 wide venue frame, here 1.5, which takes size 64 to
    // 96.
    QTest::newRow("holding at 1920") << Theme::venueHolding << 1920.0 / 1280.0 << 96 << -2.88;
}

void TestStyling::scaledStylesScaleSizeAndTrackingNotWeight()
{
    QFETCH(Tokens::TextStyle, style);
    QFETCH(double, scale);
    QFETCH(int, pixels);
    QFETCH(double, tracking);
    const QFont font = Styling::font(style, scale);
    QCOMPARE(font.pixelSize(), pixels);
    QCOMPARE(font.weight(), style.weight);
    // Fixed pitch may show in the request or only in the face the font resolves to, so either one
    // counts. For a proportional style both must be false.
    QCOMPARE(font.fixedPitch() || QFontInfo(font).fixedPitch(), style.mono);
    QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
    // Qt keeps letter spacing in 1/64 pixel steps
    QVERIFY2(std::abs(font.letterSpacing() - tracking) < 1.0 / 64,
             qPrintable(QString::number(font.letterSpacing())));
}

void TestStyling::widgetsTakeFontAndTracking()
{
    QLabel label(QStringLiteral("12:34"));
    Styling::textStyle(&label, Theme::clock);
    QCOMPARE(label.font().pixelSize(), 18);
    QVERIFY(std::abs(label.font().letterSpacing() + 0.18) < 1.0 / 64);
    const double plain = QFontMetricsF(Theme::clock.font()).horizontalAdvance(label.text());
    // The clock's tracking is negative, so the styled text has to measure narrower than in the
    // theme's plain font.
    QVERIFY(QFontMetricsF(label.font()).horizontalAdvance(label.text()) < plain);
}

void TestStyling::shadowsScaleRadiusAndOffsetOnly()
{
    const auto card = Styling::scaled(Theme::shadowCard, 0.5);
    QCOMPARE(card.color, Theme::shadowCard.color);
    // Half of the card's radius 16 and offset 12 gives 8 and 6, while the colour keeps its alpha.
    QCOMPARE(card.radius, 8.0);
    QCOMPARE(card.offset, QPointF(0, 6));
    // No shadow scales to a fully transparent one without blur or offset, so the result can be
    // used without a check for absence.
    const auto none = Styling::scaled(std::nullopt, 2.0);
    QCOMPARE(none.color.alpha(), 0);
    QCOMPARE(none.radius, 0.0);
    QCOMPARE(none.offset, QPointF(0, 0));

    QLabel label;
    Styling::shadow(&label, Theme::shadowPanel, 2.0);
    auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(label.graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->blurRadius(), 60.0);
    QCOMPARE(effect->offset(), QPointF(0, 48));
    // Passing no shadow has to take away the effect set above, not just leave it as it was.
    Styling::shadow(&label, std::nullopt, 2.0);
    QVERIFY(!label.graphicsEffect());
}

void TestStyling::paintedShadowFallsBelowTheShape()
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterPath shape;
    // The rectangle covers x 60 to 139 and y 60 to 99. The offset moves its shadow down to y 72 to
    // 111 before blurring.
    shape.addRect(60, 60, 80, 40);
    {
        // The painter lives only in this block, so painting has ended before the pixels are read.
        QPainter painter(&image);
        Styling::paintShadow(painter, shape, Theme::shadowCard, 1.0);
    }
    const auto alphaAt = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    // under the shape's middle, offset 12 down: about the shadow colour's own alpha
    QVERIFY(std::abs(alphaAt(100, 90) - 128) <= 3);
    // the blur spreads on both sides alike; there is no horizontal offset
    QCOMPARE(alphaAt(56, 90), alphaAt(143, 90));
    QVERIFY(alphaAt(56, 90) > 0 && alphaAt(56, 90) < 128);
    // it reaches further below the shape than above it
    QVERIFY(alphaAt(100, 116) > alphaAt(100, 64) / 2 + 20);
    QCOMPARE(alphaAt(5, 5), 0);
    QCOMPARE(qRed(image.pixel(100, 90)), 0);
}

namespace {

// The horizontal centre of the ink drawn by a painting function.
double inkCentre(const std::function<void(QPainter&)>& draw)
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(Styling::font(Theme::clock));
        painter.setPen(Qt::white);
        draw(painter);
    }
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            sum += x * qAlpha(image.pixel(x, y));
            weight += qAlpha(image.pixel(x, y));
        }
    // This is the mean x weighted by alpha, so faint edge pixels count less. The drawing must
    // leave some ink, since a total weight of zero gives no usable number.
    return sum / weight;
}

} // namespace

void TestStyling::digitsTakeCellsOfOneWidth()
{
    const QFont font = Styling::font(Theme::clock);
    const double width = Styling::equalDigitsWidth(font, u"88:88");
    // Texts with the colon in the same place must measure alike whatever their digits are.
    for (const char16_t* text : {u"11:11", u"10:47", u"00:00"})
        QCOMPARE(Styling::equalDigitsWidth(font, text), width);
    // the shipped text face has proportional digits, which is why the cells exist
    QVERIFY(QFontMetricsF(font).horizontalAdvance(QStringLiteral("11:11")) <
            QFontMetricsF(font).horizontalAdvance(QStringLiteral("88:88")));

    const auto cells = [](const char16_t* text) {
        return inkCentre([&](QPainter& p) { Styling::drawEqualDigits(p, QPointF(10, 30), text); });
    };
    const auto plain = [](const char* text) {
        return inkCentre([&](QPainter& p) { p.drawText(QPointF(10, 30), QString::fromLatin1(text)); });
    };
    // Narrow and wide digits share a centre when each sits in the middle of its cell. The plain
    // drawing below shifts by more than a pixel, which shows that the measurement can tell the two
    // apart.
    QVERIFY2(std::abs(cells(u"11:11") - cells(u"88:88")) < 1.0, "digits are not centred in equal cells");
    QVERIFY(std::abs(plain("11:11") - plain("88:88")) > 1.0);
}

QTEST_MAIN(TestStyling)
#include "TestStyling.moc"
