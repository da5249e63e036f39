/*
 * Paints a disc with a person symbol and leaves the ring around it to AvatarRing. The layout size
 * and the disc's rectangle both come from AvatarRing for the same m_size, so they must change
 * together.
 */
#include "DesignSystem/HostAvatar.h"

#include "DesignSystem/AvatarRing.h"
#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

#include <cmath>

namespace Zadizo {

HostAvatar::HostAvatar(double size, bool live, QWidget* parent) : QWidget(parent), m_size(size), m_live(live)
{
    AvatarRing::reserveRoom(this);
}

void HostAvatar::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    update();
}

QSize HostAvatar::sizeHint() const
{
    return AvatarRing::widgetSize(m_size);
}

void HostAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = AvatarRing::avatarRect(m_size);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::ink);
    p.drawEllipse(frame);
    // The symbol takes the point size that initials have on a disc of this size.
    Symbols::draw(p, frame, u"person.fill", InitialsAvatar::textStyleFor(m_size).size, Theme::inkOnInk);
    AvatarRing::paint(p, frame, m_live);
}

} // namespace Zadizo
