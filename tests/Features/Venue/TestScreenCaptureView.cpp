/*
 * Paints a white picture through a CaptureLayer and a ScreenCaptureView and checks where it lands.
 * Each data row pairs a picture size and a view size with the expected rectangle. Pixels just
 * inside and outside it are sampled, then the static letterbox calculation is compared with it, so
 * painting and arithmetic must agree.
 */
#include "Features/Venue/CaptureLayer.h"
#include "Features/Venue/ScreenCaptureView.h"

#include <QApplication>
#include <QTest>

using namespace Zadizo;

class TestScreenCaptureView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void letterboxed_data();
    void letterboxed();
};

void TestScreenCaptureView::letterboxed_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QRect>("placed");

    // The scale is the smaller of 800/400 and 400/300, so 4/3: the picture becomes 533.3 wide,
    // from 133.3 to 666.7. Rounding the edges gives 133 and 667, hence width 534.
    QTest::newRow("narrower picture: bars left and right")
        << QSize(400, 300) << QSize(800, 400) << QRect(133, 0, 534, 400);
    QTest::newRow("wider picture: bars above and below")
        << QSize(1920, 1080) << QSize(400, 400) << QRect(0, 88, 400, 225);
    QTest::newRow("the same shape fills the view")
        << QSize(1280, 800) << QSize(640, 400) << QRect(0, 0, 640, 400);
    QTest::newRow("a picture smaller than the view is enlarged")
        << QSize(160, 100) << QSize(640, 400) << QRect(0, 0, 640, 400);
}

// The whole picture is shown at its own shape, as large as fits and centred; everything else is black.
void TestScreenCaptureView::letterboxed()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    QFETCH(QRect, placed);

    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::white);
    CaptureLayer layer;
    layer.enqueue({image, 0});
    ScreenCaptureView widget(layer);
    widget.resize(view);
    const QImage shown = widget.grab().toImage();

    auto isWhite = [&](QPoint p) { return shown.pixelColor(p) == QColor(Qt::white); };
    QVERIFY(isWhite(placed.topLeft() + QPoint(1, 1)));
    QVERIFY(isWhite(placed.bottomRight() - QPoint(1, 1)));
    // A bar under two pixels has no point two pixels outside the picture, so rows that fill the
    // view skip this.
    if (placed.left() > 1)
        QCOMPARE(shown.pixelColor(placed.left() - 2, view.height() / 2), QColor(Qt::black));
    if (placed.top() > 1)
        QCOMPARE(shown.pixelColor(view.width() / 2, placed.top() - 2), QColor(Qt::black));
    QCOMPARE(QRectF(ScreenCaptureView::letterbox(picture, QRectF(QPointF(), QSizeF(view)))).toRect(), placed);
}

QTEST_MAIN(TestScreenCaptureView)
#include "TestScreenCaptureView.moc"
