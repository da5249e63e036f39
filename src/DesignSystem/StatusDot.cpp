/*
 * Paints one of two states, a filled circle or an outlined one, in a fixed 6 by 6 box.
 */
#include "DesignSystem/StatusDot.h"

#include "DesignSystem/Theme.h"

#include <QPainter>

namespace Zadizo {

StatusDot::StatusDot(bool on, QWidget* parent) : QWidget(parent), m_on(on)
{
    setFixedSize(6, 6);
}

void StatusDot::setOn(bool on)
{
    m_on = on;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, 6, 6);
    if (m_on) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::on);
        p.drawEllipse(frame);
        return;
    }
    const double width = 1.5;
    p.setPen(QPen(Theme::text3, width));
    p.setBrush(Qt::NoBrush);
    // A pen covers half its width on either side of the outline, so insetting by 0.75 keeps the
    // ring's outer edge at 6 across.
    p.drawEllipse(frame.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

} // namespace Zadizo
