/*
 * Paints a square avatar that shows the initials disc at rest and a three-line symbol on a plain
 * disc while the pointer is over it. The setters store a changed value and ask for a repaint, the
 * hover flag's callback asks for one too, and paintEvent then picks the look from the current
 * state.
 */
#include "DesignSystem/GripAvatar.h"

#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

#include <cmath>

namespace Zadizo {

GripAvatar::GripAvatar(const QString& initials, std::int64_t index, double size, bool ghost, QWidget* parent)
    : QWidget(parent), m_initials(initials), m_index(index), m_size(size), m_ghost(ghost),
      m_hover(new HoverFlag(this, [this] { update(); }))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PlainToolTip::set(this, tr("Drag to reorder"));
}

void GripAvatar::setInitials(const QString& initials)
{
    if (initials == m_initials)
        return;
    m_initials = initials;
    update();
}

void GripAvatar::setIndex(std::int64_t index)
{
    if (index == m_index)
        return;
    m_index = index;
    update();
}

void GripAvatar::setGhost(bool ghost)
{
    if (ghost == m_ghost)
        return;
    m_ghost = ghost;
    update();
}

QSize GripAvatar::sizeHint() const
{
    // Rounded up so that a fractional size still fits the widget: 27.5 gives 28 by 28.
    const int side = static_cast<int>(std::ceil(m_size));
    return QSize(side, side);
}

void GripAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF frame(0, 0, m_size, m_size);
    // At rest the drawing is shared with InitialsAvatar, so both kinds of disc look alike.
    if (!hovering()) {
        InitialsAvatar::paintDisc(p, frame, m_initials, m_index, m_ghost);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::fillControl);
    p.drawEllipse(frame);
    Symbols::draw(p, frame, u"line.3.horizontal", Theme::caption.size, Theme::text1);
}

} // namespace Zadizo
