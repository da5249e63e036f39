/*
 * Lays a bar across the full width at the top and a pill near the right corner, both scaled by the
 * frame's width. paint() computes the layout afresh on each call.
 */
#include "Features/Venue/LostMark.h"

#include "DesignSystem/Theme.h"

#include <QPainter>

namespace Zadizo {

namespace {
constexpr double pillTop = 32;
constexpr double pillTrailing = 40;
} // namespace

LostMark::LostMark(Clock& clock, QWidget* parent) : NamedOverlay(Theme::base, clock, parent) {}

LostMark::Layout LostMark::layout(const QString& name, QSizeF size)
{
    const double k = size.width() / Theme::venueFrame;
    ReconnectingPill::Layout pill =
        ReconnectingPill::layout(name, k, ReconnectingPill::Place::overFeed, size.width() - pillTrailing * k);
    // The pill's own width fixes its left edge: with k at 1, a pill 300 wide starts 340 from the
    // right. This must be read before the pill is moved into the result.
    const QPointF at(size.width() - pillTrailing * k - pill.size.width(), pillTop * k);
    return {QRectF(0, 0, size.width(), Theme::venueBar * k), std::move(pill), at};
}

void LostMark::paint(QPainter& painter, QSizeF size, const QString& name)
{
    const Layout l = layout(name, size);
    painter.fillRect(l.bar, Theme::ink);
    ReconnectingPill::paint(painter, l.pill, l.pillAt);
}

void LostMark::draw(QPainter& painter, QSizeF size)
{
    paint(painter, size, name());
}

} // namespace Zadizo
