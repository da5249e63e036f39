/*
 * Places the ring's disc in the top right corner and leaves the drawing to JoinMarkDisc.
 */
#include "Features/Venue/JoinMark.h"

#include "DesignSystem/Theme.h"
#include "Features/Venue/JoinMarkDisc.h"

namespace Zadizo {

namespace {
constexpr double margin = 32;
} // namespace

JoinMark::JoinMark(Clock& clock, QWidget* parent) : RingOverlay(Theme::fast, clock, parent) {}

QRectF JoinMark::discRect(QSizeF size)
{
    // The width alone sets the scale, whatever the height: at half of venueFrame, k is 0.5 and the
    // margin shrinks from 32 to 16.
    const double k = size.width() / Theme::venueFrame;
    const double side = Theme::venueJoinMark * k;
    return QRectF(size.width() - margin * k - side, margin * k, side, side);
}

void JoinMark::paint(QPainter& painter, QSizeF size, const JoinMarkCode::Digits& digits, double t)
{
    JoinMarkDisc::paint(painter, discRect(size), digits, t);
}

void JoinMark::draw(QPainter& painter, QSizeF size)
{
    paint(painter, size, digits(), time());
}

} // namespace Zadizo
