#pragma once

#include "DesignSystem/AbsoluteFrameTicker.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QTest>

#include <functional>
#include <initializer_list>

// Pictures of the venue's drawings, as the tests look at them and write them out for people to judge.
namespace Zadizo::Test {

// One moment of an evening, so renders come out the same on every run.
inline double evening()
{
    return AbsoluteFrameTicker::absoluteSeconds(QDateTime(QDate(2026, 12, 19), QTime(20, 0, 5), Qt::UTC));
}

// A "size" column with one 16:9 screen per width.
inline void addVenueSizes(std::initializer_list<int> widths)
{
    QTest::addColumn<QSizeF>("size");
    for (const int width : widths)
        QTest::addRow("%d wide", width) << QSizeF(width, width * 9 / 16);
}

inline QImage picture(QSize size, const std::function<void(QPainter&, QSizeF)>& draw,
                      QColor ground = Qt::transparent)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter painter(&image);
    draw(painter, QSizeF(size));
    return image;
}

// A stand-in for a presenter's shared screen: a light slide with a title bar and a few blocks, so what is
// laid over it can be judged.
inline void slide(QPainter& painter, QSizeF size)
{
    const double k = size.width() / 1280;
    painter.fillRect(QRectF(QPointF(0, 0), size), QColor(0xe8, 0xeb, 0xf0));
    painter.fillRect(QRectF(0, 0, size.width(), 120 * k), QColor(0x2f, 0x5d, 0xa8));
    painter.fillRect(QRectF(96 * k, 200 * k, 520 * k, 300 * k), QColor(0xf2, 0xa5, 0x3a));
    painter.fillRect(QRectF(680 * k, 200 * k, 500 * k, 40 * k), QColor(0x9a, 0xa3, 0xb0));
    painter.fillRect(QRectF(680 * k, 270 * k, 420 * k, 40 * k), QColor(0x9a, 0xa3, 0xb0));
    painter.fillRect(QRectF(680 * k, 340 * k, 460 * k, 40 * k), QColor(0x9a, 0xa3, 0xb0));
    painter.fillRect(QRectF(0, size.height() - 80 * k, size.width(), 80 * k), QColor(0x3a, 0x3f, 0x48));
}

// Writes the picture into the test output folder; false when it cannot.
inline bool saveRender(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
    return QDir().mkpath(dir) && image.save(dir + QLatin1Char('/') + name);
}

} // namespace Zadizo::Test
