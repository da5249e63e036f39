/*
 * Checks that the bundled glyph loads, that the tray icon and the widget made from it have the
 * right sizes and colour, and that a broken glyph file stops the program with a clear message.
 * Images are judged by their pixels, mainly by counting the opaque ones, and not against a stored
 * picture. The fatal cases run in a separate probe process, since the stop would otherwise end the
 * test itself.
 */
#include "DesignSystem/BrandAsset.h"
#include "DesignSystem/Glyph.h"
#include "DesignSystem/Theme.h"

#include "FatalProbe.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Zadizo;

// Links nothing but the design system library, so a resource lost in static linking shows here.
class TestBrandAsset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void glyphLoadsFromTheShippedBundle();
    void statusBarIconComesAtTraySizes();
    void glyphViewIsItsSizeAndDrawnOnlyInItsColour();
    void brokenGlyphStopsWithItsMessage_data();
    void brokenGlyphStopsWithItsMessage();
};

namespace {

// Counts only pixels of full alpha, each comparison adding 0 or 1, so softened edges are left out.
int opaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) == 255;
    return n;
}

} // namespace

void TestBrandAsset::glyphLoadsFromTheShippedBundle()
{
    const QImage glyph = BrandAsset::glyph(QSize(64, 64));
    QCOMPARE(glyph.size(), QSize(64, 64));
    // a shape, not a blank or a full square
    const int opaque = opaquePixels(glyph);
    // Of 4096 pixels more than 1024 must be opaque, but not all of them.
    QVERIFY2(opaque > 64 * 64 / 4 && opaque < 64 * 64, qPrintable(QString::number(opaque)));
    QCOMPARE(Glyph::image().size(), QSize(1024, 1024));
    // every call makes a new image
    QVERIFY(BrandAsset::glyph().cacheKey() != BrandAsset::glyph().cacheKey());
}

void TestBrandAsset::statusBarIconComesAtTraySizes()
{
    const QIcon icon = BrandAsset::statusBarIcon(Qt::white);
    // A mask icon tells the platform that it may recolour the shape to suit its tray.
    QVERIFY(icon.isMask());
    for (int side : {16, 22, 24, 32}) {
        // The icon has to list each size itself, so that none of them depends on scaling another.
        QVERIFY(icon.availableSizes().contains(QSize(side, side)));
        const QImage image = icon.pixmap(side, side).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        QVERIFY(opaquePixels(image) > 0);
    }
    // the icon's own sizes leave the view's shared image alone
    QCOMPARE(Glyph::image().size(), QSize(1024, 1024));
    // Two equal keys mean that the same image is handed out again, unlike BrandAsset::glyph()
    // above.
    QCOMPARE(Glyph::image().cacheKey(), Glyph::image().cacheKey());
}

void TestBrandAsset::glyphViewIsItsSizeAndDrawnOnlyInItsColour()
{
    Glyph glyph(96);
    QPalette palette = glyph.palette();
    // The widget draws in its palette's foreground role, so setting that role is how a caller
    // colours it.
    palette.setColor(glyph.foregroundRole(), Theme::on);
    glyph.setPalette(palette);
    QCOMPARE(glyph.size(), QSize(96, 96));
    QCOMPARE(glyph.sizeHint(), QSize(96, 96));

    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the pixels
    // around the shape.
    glyph.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(opaquePixels(image) > 96 * 96 / 4);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const QRgb p = image.pixel(x, y);
            // At alpha 64 a rounding of half a step grows to 0.5 × 255 / 64, about 2, once the
            // alpha is divided out. That is just the tolerance used below.
            if (qAlpha(p) < 64)
                continue; // edges lose colour precision to premultiplication
            // For this format pixel() returns the premultiplied value as stored, so the alpha has
            // to be divided out before colours are compared.
            const QColor c = QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
            QVERIFY2(std::abs(c.red() - Theme::on.red()) <= 2 &&
                         std::abs(c.green() - Theme::on.green()) <= 2 &&
                         std::abs(c.blue() - Theme::on.blue()) <= 2,
                     qPrintable(QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(c.name(QColor::HexArgb))));
        }
    // the corners of the square stay clear
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestBrandAsset::brokenGlyphStopsWithItsMessage_data()
{
    QTest::addColumn<QByteArray>("svg"); // empty: no file
    QTest::newRow("missing") << QByteArray();
    // Here the file exists but cannot be parsed, and it must end in the same message as a missing
    // one.
    QTest::newRow("not an image") << QByteArray("<svg this is not");
}

void TestBrandAsset::brokenGlyphStopsWithItsMessage()
{
    QFETCH(QByteArray, svg);
    QTemporaryDir bundle;
    // The folder is made in both cases, so the first one lacks the file alone.
    QDir(bundle.path()).mkpath(QStringLiteral("Resources"));
    if (!svg.isEmpty()) {
        // The file closes at the end of this block, which flushes it before the probe process
        // reads it.
        QFile file(bundle.filePath(QStringLiteral("Resources/glyph.svg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(svg);
    }
    const FatalProbe run = FatalProbe::run({QStringLiteral("glyph"), bundle.path()});
    QVERIFY(run.stopped);
    // The list holds whole lines, so the message must stand alone on its line. FatalProbe clears
    // any message pattern that could add a prefix.
    QVERIFY2(run.errLines.contains(QStringLiteral("DesignSystem is missing its bundled glyph.svg")),
             qPrintable(run.errLines.join('\n')));
}

QTEST_MAIN(TestBrandAsset)
#include "TestBrandAsset.moc"
