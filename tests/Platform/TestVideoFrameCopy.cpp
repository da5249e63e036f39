/*
 * Checks copyVideoFrame() against a small buffer whose bytes are computed from their coordinates,
 * so a swapped channel, a wrong stride or a shifted crop shows up as a wrong colour. One test runs
 * rows of byte order, stride, fourth byte and crop; the other passes layouts that don't fit the
 * buffer and expects a null image.
 */
#include "Platform/Desktop/VideoFrameCopy.h"

#include <QTest>

#include <vector>

using namespace Zadizo;

namespace {

using Order = VideoBufferLayout::Order;

// A 3x2 buffer, rows padded to stride bytes, pixel (x, y) = bytes {10x+y, 100+x, 200+y, pad} in memory order.
std::vector<unsigned char> buffer(int stride, unsigned char pad)
{
    // Bytes past the third pixel of a row keep 0xee, so a copy that ignores the stride picks up
    // values that no pixel has.
    std::vector<unsigned char> bytes(std::size_t(stride) * 2, 0xee);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // With stride 16, pixel (2, 1) starts at byte 16 + 8 = 24 and holds {21, 102, 201,
            // pad}.
            unsigned char* pixel = bytes.data() + y * stride + 4 * x;
            pixel[0] = static_cast<unsigned char>(10 * x + y);
            pixel[1] = static_cast<unsigned char>(100 + x);
            pixel[2] = static_cast<unsigned char>(200 + y);
            pixel[3] = pad;
        }
    return bytes;
}

} // namespace

class TestVideoFrameCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesOpaquePixels_data();
    void copiesOpaquePixels();
    void refusesLayoutsTheBufferCannotHold();
};

void TestVideoFrameCopy::copiesOpaquePixels_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("pad");
    QTest::addColumn<QRect>("crop");
    QTest::newRow("BGRx") << int(Order::BGRx) << 12 << 0 << QRect();
    QTest::newRow("RGBx") << int(Order::RGBx) << 12 << 0 << QRect();
    // A see-through alpha byte still gives an opaque picture.
    QTest::newRow("BGRA half alpha") << int(Order::BGRx) << 12 << 0x80 << QRect();
    QTest::newRow("rows padded") << int(Order::BGRx) << 16 << 0 << QRect();
    // The crop takes the last two pixels of the second row, so both offsets and the padding count.
    QTest::newRow("cropped") << int(Order::RGBx) << 16 << 0 << QRect(1, 1, 2, 1);
}

void TestVideoFrameCopy::copiesOpaquePixels()
{
    QFETCH(int, order);
    QFETCH(int, stride);
    QFETCH(int, pad);
    QFETCH(QRect, crop);
    const auto bytes = buffer(stride, static_cast<unsigned char>(pad));
    const QImage image =
        copyVideoFrame(bytes.data(), bytes.size(), {Order(order), QSize(3, 2), stride, crop});
    // An empty crop stands for the whole frame.
    const QRect area = crop.isEmpty() ? QRect(0, 0, 3, 2) : crop;
    QCOMPARE(image.size(), area.size());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            // Cropped at (1, 1), image pixel (0, 0) is buffer pixel (1, 1) with bytes 11, 101,
            // 201; read as RGBx, red is 11.
            const int bx = area.x() + x, by = area.y() + y;
            const int first = 10 * bx + by, second = 100 + bx, third = 200 + by;
            const QColor expected = Order(order) == Order::BGRx ? QColor(third, second, first)
                                                                : QColor(first, second, third);
            QCOMPARE(image.pixelColor(x, y), expected);
            QCOMPARE(qAlpha(image.pixel(x, y)), 255);
        }
}

void TestVideoFrameCopy::refusesLayoutsTheBufferCannotHold()
{
    const auto bytes = buffer(12, 0);
    // Two rows of 12 bytes need 24, and the length given is 23.
    QVERIFY(copyVideoFrame(bytes.data(), bytes.size() - 1, {Order::BGRx, QSize(3, 2), 12, {}}).isNull());
    // Three pixels of 4 bytes need 12 bytes a row, more than a stride of 8.
    QVERIFY(copyVideoFrame(bytes.data(), bytes.size(), {Order::BGRx, QSize(3, 2), 8, {}}).isNull());
    // Starting at column 2 with width 2, the crop reaches column 3, past the last column, 2.
    QVERIFY(copyVideoFrame(bytes.data(), bytes.size(), {Order::BGRx, QSize(3, 2), 12, QRect(2, 0, 2, 1)}).isNull());
    QVERIFY(copyVideoFrame(nullptr, 0, {Order::BGRx, QSize(3, 2), 12, {}}).isNull());
}

QTEST_GUILESS_MAIN(TestVideoFrameCopy)
#include "TestVideoFrameCopy.moc"
