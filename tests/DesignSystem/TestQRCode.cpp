/*
 * Renders QR codes and reads them back with a decoder, so the tests cover what a scanner would get
 * and not just the look. The static functions give the image for a text, rendered afresh or from a
 * shared cache, and the view draws such an image fitted into its own size. Further tests look at
 * the exact set of pixel values, the whole-number scaling, input that gives no image, and the
 * limit of the cache. The cache outlives each test, so counts are taken relative to what is
 * already there.
 */
#include "DesignSystem/QRCode.h"
#include "DesignSystem/Theme.h"
#include "QrDecode.h"

#include <QPainter>
#include <QTest>

using namespace Zadizo;

class TestQRCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesBackToItsTextAtEverySize_data();
    void decodesBackToItsTextAtEverySize();
    void pixelsAreOnlyInkOrClear();
    void scalesByWholeMultiplesNearTheTarget();
    void noImageForUnencodableTextOrEmptySizes();
    void cacheSharesImagesAndStaysBounded();
};

namespace {

const QString pairingLink =
    QStringLiteral("https://join.example.test/pair/7Q4K-M2XD?device=host&t=1765432100");

QString decode(const QImage& code)
{
    // Dark modules are the opaque pixels and light ones are clear, so alpha alone decides,
    // whatever the ink colour.
    return Test::decodeQr(code, [](QRgb pixel) { return qAlpha(pixel) > 127; });
}

// The view drawn into an image of the given size.
QImage drawn(const QString& text, QSize size)
{
    QRCode view(text);
    view.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without the flag for the window background, whatever the view does not paint stays
    // transparent and can be checked as such.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QSet<QRgb> colours(const QImage& image)
{
    // One fixed format, so that the lines can be read as 32-bit pixels and a clear pixel is always
    // 0.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QSet<QRgb> seen;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            seen.insert(line[x]);
    }
    return seen;
}

} // namespace

void TestQRCode::decodesBackToItsTextAtEverySize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::newRow("pairing link, panel size") << pairingLink << QSize(144, 144);
    QTest::newRow("pairing link, wide frame") << pairingLink << QSize(420, 260);
    QTest::newRow("pairing link, large") << pairingLink << QSize(1000, 1000);
    QTest::newRow("short code, small") << QStringLiteral("7Q4K") << QSize(64, 64);
    // Text outside Latin-1 checks that the encoder and the decoder agree on the bytes.
    QTest::newRow("UTF-8 text") << QStringLiteral("Caf\u00e9 \u2713 \u65e5\u672c") << QSize(200, 200);
}

void TestQRCode::decodesBackToItsTextAtEverySize()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QCOMPARE(decode(QRCode::image(text)), text);
    const QImage view = drawn(text, size);
    QCOMPARE(decode(view), text);
    // fitted into the smaller side and centred: the margins of a wide frame stay clear
    const int side = std::min(size.width(), size.height());
    // For 420 × 260 the side is 260 and 80 is left over at each side. Columns 78 and 341 are
    // tested, one further out than the nearest column of each margin. Square sizes leave 0 and
    // skip the check.
    const int left = (size.width() - side) / 2;
    for (int y = 0; y < size.height(); y += 7) {
        if (left > 1) {
            QCOMPARE(qAlpha(view.pixel(left - 2, y)), 0);
            QCOMPARE(qAlpha(view.pixel(size.width() - left + 1, y)), 0);
        }
    }
}

void TestQRCode::pixelsAreOnlyInkOrClear()
{
    // The ink is premultiplied to match the format that the pixels are read in. A blended edge
    // would add a third value to the set.
    const QSet<QRgb> expected{qPremultiply(Theme::ink.rgba()), 0u};
    QCOMPARE(colours(QRCode::image(pairingLink)), expected);
    // nearest-neighbour drawing keeps the modules hard at a size that is no multiple of them
    QCOMPARE(colours(drawn(pairingLink, QSize(157, 157))), expected);
}

void TestQRCode::scalesByWholeMultiplesNearTheTarget()
{
    const QImage one = QRCode::renderImage(pairingLink, 1); // one pixel per module, margin included
    const int side = one.width();
    // The smallest QR code has 21 modules a side, and the margin adds to that.
    QVERIFY(side > 21 && one.height() == side);
    // Each target is paired with its expected multiple, rounded down but at least 1: one pixel
    // short of three times the side gives 2, and half the side still gives 1.
    const std::pair<int, int> targets[] = {{1536, 1536 / side}, {3 * side - 1, 2}, {side, 1}, {side / 2, 1}};
    for (auto [target, k] : targets) {
        const QImage image = QRCode::renderImage(pairingLink, target);
        QCOMPARE(image.size(), QSize(k * side, k * side));
        // each module is an exact k × k block
        for (int y = 0; y < image.height(); y += std::max(1, k / 3))
            for (int x = 0; x < image.width(); x += std::max(1, k / 3))
                QCOMPARE(image.pixel(x, y), one.pixel(x / k, y / k));
    }
}

void TestQRCode::noImageForUnencodableTextOrEmptySizes()
{
    const int before = QRCode::cachedImages();
    // More than the 2953 bytes that the largest QR code can hold.
    const QString tooLong(3000, QLatin1Char('x'));
    QVERIFY(QRCode::renderImage(tooLong).isNull());
    QVERIFY(QRCode::image(tooLong).isNull());
    // A failed render must leave no entry, or useless ones would push out real images.
    QCOMPARE(QRCode::cachedImages(), before);
    QVERIFY(QRCode::renderImage(pairingLink, 0).isNull());
    QVERIFY(QRCode::renderImage(pairingLink, -40).isNull());
    // the view draws nothing for them, at any size, and keeps its place
    QCOMPARE(colours(drawn(tooLong, QSize(80, 80))), QSet<QRgb>{0u});
    // No size at all, no height, and a negative size.
    for (const QRectF& empty : {QRectF(10, 10, 0, 0), QRectF(10, 10, 30, 0), QRectF(30, 30, -20, -20)}) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QRCode::paint(painter, empty, pairingLink);
        // Painting has to end before the image is read.
        painter.end();
        QCOMPARE(colours(image), QSet<QRgb>{0u});
    }
}

void TestQRCode::cacheSharesImagesAndStaysBounded()
{
    const QString a = QStringLiteral("https://join.example.test/pair/A");
    const QString b = QStringLiteral("https://join.example.test/pair/B");
    const int before = QRCode::cachedImages();
    // Copies of a QImage that share their pixels have the same cache key, so equal keys show that
    // the image was reused and not rendered again.
    const qint64 first = QRCode::image(a).cacheKey();
    QCOMPARE(QRCode::image(a).cacheKey(), first);
    // The count grows by one unless the cache was already full.
    QCOMPARE(QRCode::cachedImages(), std::min(before + 1, QRCode::cacheLimit));
    QVERIFY(QRCode::image(b).cacheKey() != first);
    // a long evening of pairing links that change every 90 seconds
    qint64 newest = 0;
    // Three times the limit in distinct texts fills the cache and replaces its contents more than
    // once.
    for (int i = 0; i < 3 * QRCode::cacheLimit; ++i) {
        newest = QRCode::image(QStringLiteral("https://join.example.test/pair/%1").arg(i)).cacheKey();
        QVERIFY(QRCode::cachedImages() <= QRCode::cacheLimit);
    }
    QCOMPARE(QRCode::cachedImages(), QRCode::cacheLimit);
    // the most recent one is kept, the oldest rendered afresh
    const QString last = QStringLiteral("https://join.example.test/pair/%1").arg(3 * QRCode::cacheLimit - 1);
    QCOMPARE(QRCode::image(last).cacheKey(), newest);
    // A new key shows that the first link had been dropped and was rendered again.
    QVERIFY(QRCode::image(a).cacheKey() != first);
}

QTEST_MAIN(TestQRCode)
#include "TestQRCode.moc"
