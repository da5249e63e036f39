/*
 * Draws a square glyph in one colour from a shared 1024-pixel image. paint() works out how many
 * device pixels the square covers, takes a cached shape of that size or scales a new one, then
 * tints and draws it; paintEvent() calls it with the widget's foreground colour.
 */
#include "DesignSystem/Glyph.h"

#include "DesignSystem/BrandAsset.h"

#include <QCache>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Zadizo {

Glyph::Glyph(double size, QWidget* parent) : QWidget(parent), size_(size)
{
    const int side = static_cast<int>(std::lround(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize Glyph::sizeHint() const
{
    const int side = static_cast<int>(std::lround(size_));
    return QSize(side, side);
}

const QImage& Glyph::image()
{
    static const QImage shared = BrandAsset::glyph(QSize(1024, 1024));
    return shared;
}

void Glyph::paint(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    // hypot gives the scale of each axis even under rotation, and the larger one counts: side 20
    // at a ratio of 2 under a 1.5 transform needs 60 pixels.
    const double deviceScale = ratio * std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * deviceScale)));

    // Scaling down from 1024 pixels is the costly part; the few sizes a screen uses are kept.
    static QCache<int, QImage> shapes(8);
    QImage* shape = shapes.object(pixels);
    if (!shape) {
        shape = new QImage(image().scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The cache owns the image from here on; at the default cost of 1 it keeps up to eight
        // sizes.
        shapes.insert(pixels, shape);
    }
    // Tinting comes after the cache, so one shape serves every colour.
    const QImage drawn = BrandAsset::tinted(*shape, color);

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, drawn);
    painter.restore();
}

void Glyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), palette().color(foregroundRole()));
}

} // namespace Zadizo
