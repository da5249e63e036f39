/*
 * Paints a filled disc with a named symbol centred over it, at a fixed size given on construction.
 */
#include "DesignSystem/SymbolAvatar.h"

#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

#include <cmath>

namespace Zadizo {

SymbolAvatar::SymbolAvatar(const QString& systemName, double size, QWidget* parent)
    : QWidget(parent), m_systemName(systemName), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolAvatar::sizeHint() const
{
    // Rounds up so that a fractional disc is not cut off: 22.5 asks for 23.
    const int side = static_cast<int>(std::ceil(m_size));
    return QSize(side, side);
}

void SymbolAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, m_size, m_size);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::fillControl);
    p.drawEllipse(frame);
    // The text size comes from InitialsAvatar, so symbol and initials avatars of one size share
    // it. Drawn after the disc, which would otherwise cover it.
    Symbols::draw(p, frame, m_systemName, InitialsAvatar::textStyleFor(m_size).size, Theme::text2);
}

} // namespace Zadizo
