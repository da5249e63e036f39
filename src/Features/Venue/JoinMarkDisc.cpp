/*
 * Draws the ring as a filled shape on a filled disc. ring() gets both edges from JoinMarkCode for
 * the given time and traces them into one path; paint() fills the disc first and that path over
 * it.
 */
#include "Features/Venue/JoinMarkDisc.h"

#include "DesignSystem/Theme.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace Zadizo::JoinMarkDisc {

namespace {

constexpr double beat = Theme::markBeat;

// The edge holds fractions of radius, spread evenly over the turn: point 30 of 120 has the angle
// pi / 2 and lies to the right of the centre.
void trace(QPainterPath& path, QPointF centre, double radius, const std::vector<double>& edge)
{
    const auto count = edge.size();
    for (std::size_t m = 0; m < count; ++m) {
        const double a = 2 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(count);
        // y grows downwards: minus cos puts point 0 at the top, plus sin runs clockwise.
        const QPointF point(centre.x() + radius * edge[m] * std::sin(a),
                            centre.y() - radius * edge[m] * std::cos(a));
        if (m == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
}

} // namespace

QPainterPath ring(const QRectF& area, const JoinMarkCode::Digits& digits, double t)
{
    const double radius = std::min(area.width(), area.height()) / 2;
    const QPointF centre = area.center();
    const JoinMarkCode::Edges edges = JoinMarkCode::edges(t, beat, digits);
    QPainterPath path;
    // Both edges run the same way round, so a winding fill would also fill the hole inside the
    // inner edge.
    path.setFillRule(Qt::OddEvenFill);
    trace(path, centre, radius, edges.outer);
    trace(path, centre, radius, edges.inner);
    return path;
}

void paint(QPainter& painter, const QRectF& area, const JoinMarkCode::Digits& digits, double t)
{
    const double radius = std::min(area.width(), area.height()) / 2;
    if (radius <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An outline would add to the ring's thickness, which carries the code.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::bgBase);
    painter.drawEllipse(area.center(), radius, radius);
    painter.setBrush(Theme::ink);
    painter.drawPath(ring(area, digits, t));
    painter.restore();
}

} // namespace Zadizo::JoinMarkDisc
