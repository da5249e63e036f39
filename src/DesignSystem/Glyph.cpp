#include "DesignSystem/Glyph.h"

#include "DesignSystem/BrandAsset.h"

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
    const double deviceScale = ratio * std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * deviceScale)));

    // The last size drawn is kept: views redraw at one size far more often than they change it.
    static QImage scaledShape;
    if (scaledShape.width() != pixels)
        scaledShape = image().scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage drawn = BrandAsset::tinted(scaledShape, color);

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
