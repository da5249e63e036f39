/*
 * Paints two touching rings around a live avatar and computes the widget size and avatar position
 * that leave room for them. All the geometry rests on outset, rounded up to whole pixels by
 * room().
 */
#include "DesignSystem/AvatarRing.h"

#include "DesignSystem/DrawingMargins.h"
#include "DesignSystem/Theme.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace Zadizo {

namespace {

// An outline of the given width that lies inside the circle grown by `grow` on every side.
void ringInside(QPainter& painter, const QRectF& avatar, double grow, double width, const QColor& color)
{
    // A pen straddles its path, so the path moves in by half the width: grow 3.5 and width 1.5 put
    // it 2.75 outside the disc, covering 2 to 3.5.
    const double inset = width / 2;
    const QRectF path = avatar.adjusted(-grow + inset, -grow + inset, grow - inset, grow - inset);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(path);
}

} // namespace

void AvatarRing::paint(QPainter& painter, const QRectF& avatar, bool live)
{
    if (!live)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ringInside(painter, avatar, 2, 2, Theme::bgRaised);
    ringInside(painter, avatar, outset, 1.5, Theme::on);
    painter.restore();
}

int AvatarRing::room()
{
    return static_cast<int>(std::ceil(outset));
}

// A diameter of 24 gives 24 + 2 * 4 = 32 pixels a side.
QSize AvatarRing::widgetSize(double diameter)
{
    const int side = static_cast<int>(std::ceil(diameter)) + 2 * room();
    return QSize(side, side);
}

QRectF AvatarRing::avatarRect(double diameter)
{
    return QRectF(room(), room(), diameter, diameter);
}

void AvatarRing::reserveRoom(QWidget* widget)
{
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int r = room();
    DrawingMargins::reserve(widget, QMargins(r, r, r, r));
}

} // namespace Zadizo
