/*
 * Draws a name in a capsule at the bottom left that is as wide as the fitted text plus padding.
 * layout() scales every measure by the frame's width, and paint() builds up shadow, fill, edge
 * line and text in that order, each over the one before.
 */
#include "Features/Venue/NameCard.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Zadizo {

namespace {
constexpr double margin = 56;
constexpr double padding = 20;
constexpr double capsuleHeight = 44;
constexpr double edge = 1;
} // namespace

NameCard::NameCard(Clock& clock, QWidget* parent) : NamedOverlay(Theme::slow, clock, parent) {}

NameCard::Layout NameCard::layout(const QString& name, QSizeF size)
{
    const double k = size.width() / Theme::venueFrame;
    // Margins and padding on both sides come off first, so a text that fills the room still leaves
    // the margin on the right. With k at 1 and a width of 1000, the room is 848 and the widest
    // capsule runs from 56 to 944.
    const double room = std::max(0.0, size.width() - 2 * margin * k - 2 * padding * k);
    FittedText text = FittedText::fit(name, Theme::venueLabel, k, room, 1, 0.6);
    const double width = text.size().width() + 2 * padding * k;
    const QRectF capsule(margin * k, size.height() - margin * k - capsuleHeight * k, width,
                         capsuleHeight * k);
    // The rectangle takes the capsule's full height, which lets paint() centre the text
    // vertically. It reads the text's width, so it must come before the move below.
    const QRectF textRect(capsule.left() + padding * k, capsule.top(), text.size().width(), capsule.height());
    return {k, capsule, {std::move(text), textRect}};
}

void NameCard::paint(QPainter& painter, QSizeF size, const QString& name)
{
    const Layout l = layout(name, size);
    QPainterPath shape;
    shape.addRoundedRect(l.capsule, l.capsule.height() / 2, l.capsule.height() / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The capsule and its edge cast one shadow: the edge lies inside the capsule's outline.
    Styling::paintShadow(painter, shape, Theme::shadowCard, l.k);
    painter.fillPath(shape, Theme::bgBase);
    // A pen straddles its path, so moving the path in by half the pen's width puts the line's
    // outer side on the capsule's outline.
    const double inset = edge * l.k / 2;
    const QRectF edgeRect = l.capsule.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(Theme::lineControl, edge * l.k));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(edgeRect, edgeRect.height() / 2, edgeRect.height() / 2);
    l.name.text.draw(painter, l.name.rect, Qt::AlignLeft | Qt::AlignVCenter, Theme::ink);
    painter.restore();
}

void NameCard::draw(QPainter& painter, QSizeF size)
{
    paint(painter, size, name());
}

} // namespace Zadizo
