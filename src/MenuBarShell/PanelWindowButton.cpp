/*
 * Draws a small round button with a cross or a dash, darkness of neither kept here: the colours
 * come from the theme, chosen at each paint from the pressed and hover states. The hover flag's
 * callback requests the repaint that shows a hover change.
 */
#include "MenuBarShell/PanelWindowButton.h"

#include "DesignSystem/HoverFlag.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

namespace Zadizo {

PanelWindowButton::PanelWindowButton(Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_hover(new HoverFlag(this, [this] { update(); }))
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::ArrowCursor);
    // A click must not take the keyboard focus from another widget in the panel.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(kind == Kind::Close ? tr("Close") : tr("Minimize"));
    setAccessibleName(toolTip());
}

void PanelWindowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? Theme::fillControl : Theme::fillSubtle);
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_hover->value() ? Theme::text1 : Theme::text3, 1.5, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = disc.center();
    // For diameter 14 this is 2.8, so strokes run from 4.2 to 9.8 around the centre at 7.
    const double r = diameter * 0.2;
    if (m_kind == Kind::Close) {
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
    } else {
        painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
    }
}

} // namespace Zadizo
