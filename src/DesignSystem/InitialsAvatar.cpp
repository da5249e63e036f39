/*
 * Paints a disc with initials, filled with a palette colour or outlined with dashes for a ghost,
 * and lets AvatarRing add the ring. The setters store a changed value and ask for a repaint. The
 * disc itself is drawn by a static method that takes all it needs as arguments, so other widgets
 * can use it without an InitialsAvatar.
 */
#include "DesignSystem/InitialsAvatar.h"

#include "DesignSystem/AvatarRing.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

#include <cmath>

namespace Zadizo {

InitialsAvatar::InitialsAvatar(const QString& initials, std::int64_t index, double size, bool ghost,
                               bool live, QWidget* parent)
    : QWidget(parent), m_initials(initials), m_index(index), m_size(size), m_ghost(ghost), m_live(live)
{
    AvatarRing::reserveRoom(this);
}

void InitialsAvatar::setInitials(const QString& initials)
{
    if (initials == m_initials)
        return;
    m_initials = initials;
    update();
}

void InitialsAvatar::setIndex(std::int64_t index)
{
    if (index == m_index)
        return;
    m_index = index;
    update();
}

void InitialsAvatar::setGhost(bool ghost)
{
    if (ghost == m_ghost)
        return;
    m_ghost = ghost;
    update();
}

void InitialsAvatar::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    update();
}

QColor InitialsAvatar::discColor() const
{
    return m_ghost ? QColor(Qt::transparent) : Theme::avatarColor(m_index);
}

Tokens::TextStyle InitialsAvatar::textStyleFor(double size)
{
    return size < 32 ? Theme::caption : Theme::bodyMedium;
}

void InitialsAvatar::paintDisc(QPainter& p, const QRectF& frame, const QString& initials, std::int64_t index,
                               bool ghost)
{
    // The painter belongs to the caller, so its pen, brush, font and hints are put back at the
    // end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (ghost) {
        const double width = 1.5;
        QPen pen(Theme::text3, width);
        // Other caps would lengthen each dash by half the pen width at both ends: 2 points would
        // become 3.5 and leave a gap of only 0.5.
        pen.setCapStyle(Qt::FlatCap);
        // Qt counts dashes in pen widths: 2 points drawn, 2 skipped.
        pen.setDashPattern({2 / width, 2 / width});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the outline moves in by half the width, 0.75, to keep
        // the stroke inside the frame.
        p.drawEllipse(frame.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::avatarColor(index));
        p.drawEllipse(frame);
    }
    Styling::textStyle(p, textStyleFor(frame.width()));
    p.setPen(ghost ? Theme::text2 : Theme::inkOnInk);
    p.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, initials);
    p.restore();
}

QSize InitialsAvatar::sizeHint() const
{
    return AvatarRing::widgetSize(m_size);
}

void InitialsAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF frame = AvatarRing::avatarRect(m_size);
    paintDisc(p, frame, m_initials, m_index, m_ghost);
    AvatarRing::paint(p, frame, m_live);
}

} // namespace Zadizo
