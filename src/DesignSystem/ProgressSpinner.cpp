/*
 * Draws a ring of fading spokes whose brightest one is worked out from the clock at each paint, so
 * no position is stored between frames. The ticker only asks for a repaint at every step, and it
 * runs from the show event to the hide event.
 */
#include "DesignSystem/ProgressSpinner.h"

#include "DesignSystem/Theme.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace Zadizo {

namespace {
// The spinner of a small control: 16 across inside its frame.
constexpr double outerRadius = 8;
// Spokes run from innerRadius to outerRadius, in the units of a 22-wide frame that paintEvent
// scales.
constexpr double innerRadius = 4;
constexpr double spokeWidth = 1.75;
constexpr double faintest = 0.2;
} // namespace

ProgressSpinner::ProgressSpinner(double frame, Clock& clock, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_clock(clock), m_frames(
                                                           clock, [this] { update(); }, step)
{
    const int side = static_cast<int>(std::lround(frame));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

int ProgressSpinner::leadingSpoke() const
{
    const auto steps = m_clock.now().time_since_epoch() / step;
    // The second modulo keeps the result in 0 to 11 even for a negative step count: -1 % 12 is -1,
    // and adding 12 gives 11.
    return static_cast<int>((steps % spokes + spokes) % spokes);
}

QSize ProgressSpinner::sizeHint() const
{
    const int side = static_cast<int>(std::lround(m_frame));
    return QSize(side, side);
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(QRectF(rect()).center());
    const int lead = leadingSpoke();
    // A frame of 44 gives scale 2, so spokes reach from 8 to 16 from the centre.
    const double scale = std::min(width(), height()) / 22.0;
    for (int i = 0; i < spokes; ++i) {
        // Spokes behind the leading one fade out.
        const int behind = (lead - i + spokes) % spokes;
        QColor color = Theme::text2;
        // The leading spoke keeps its full alpha and the one 11 places behind gets 0.2 of it, in
        // even steps between.
        color.setAlphaF(color.alphaF() * (1.0 - (1.0 - faintest) * behind / (spokes - 1)));
        p.setPen(QPen(color, spokeWidth * scale, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * std::numbers::pi * i / spokes;
        // Widget y grows downwards, so the negated cosine puts spoke 0 at the top; spoke 3 points
        // right.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        p.drawLine(direction * innerRadius * scale, direction * outerRadius * scale);
    }
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_frames.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    m_frames.stop();
    QWidget::hideEvent(event);
}

} // namespace Zadizo
