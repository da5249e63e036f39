/*
 * Paints a join card centred over a scrim, with the mark disc on the left, the join column on the
 * right and a countdown in the bottom corner of the whole area. Showing the widget starts a chain
 * of one-second timers, and each tick refreshes the countdown text. refresh asks for a repaint
 * only when that text changed, and draw then passes the stored text to paint, which takes its
 * geometry from layout.
 */
#include "Features/Venue/JoinCard.h"

#include "Core/BoundRender.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"
#include "Features/Venue/JoinCountdown.h"
#include "Features/Venue/JoinMarkDisc.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace Zadizo {

namespace {
constexpr double padding = 56;
constexpr double spacing = 56;
constexpr double radius = 18;
} // namespace

JoinCard::JoinCard(const Tracked<std::optional<QDateTime>>& until, Clock& clock, QWidget* parent)
    : RingOverlay(Theme::base, clock, parent), m_until(until)
{
    // A new deadline shows at once, between the ticks.
    bindRender(*this, [this] { refresh(); });
}

JoinCard::~JoinCard()
{
    if (m_timer)
        clock().stopTimer(m_timer);
}

// The countdown ticks every second while the card is up, counted from when it came up.
bool JoinCard::event(QEvent* event)
{
    // An m_timer of 0 means no timer is pending, so a repeated Show does not start a second chain.
    // The refresh comes first because the text may be old after a time hidden.
    if (event->type() == QEvent::Show && !m_timer) {
        refresh();
        m_timer = clock().startTimer(std::chrono::seconds(1), [this] { tick(); });
    } else if (event->type() == QEvent::Hide && m_timer) {
        clock().stopTimer(m_timer);
        m_timer = 0;
    }
    return RingOverlay::event(event);
}

void JoinCard::tick()
{
    // Arms the next tick and stores its id in place of the spent one, so that Hide and the
    // destructor stop the timer now pending.
    m_timer = clock().startTimer(std::chrono::seconds(1), [this] { tick(); });
    refresh();
}

void JoinCard::refresh()
{
    const QString text = JoinCountdown::text(m_until(), clock().wallNow());
    if (text == m_countdown)
        return;
    m_countdown = text;
    update();
}

JoinCard::Layout JoinCard::layout(const QString& code, const QString& countdown, QSizeF size)
{
    // Lengths scale with the width alone: at half of Theme::venueFrame k is 0.5 and the padding of
    // 56 becomes 28.
    const double k = size.width() / Theme::venueFrame;
    const double side = Theme::venueJoinMarkXl * k;
    // Across go padding, disc, spacing, column and padding, so at k = 1 the card is 168 wider than
    // two sides and 112 taller than one.
    const QSizeF card(2 * padding * k + side + spacing * k + side, 2 * padding * k + side);
    const QRectF cardRect(QPointF((size.width() - card.width()) / 2, (size.height() - card.height()) / 2),
                          card);
    const QRectF disc(cardRect.left() + padding * k, cardRect.top() + padding * k, side, side);
    const QRectF columnFrame(disc.right() + spacing * k, disc.top(), side, side);

    const QFont font = Styling::font(Theme::venueFooter, k);
    const QSizeF text(Styling::equalDigitsWidth(font, countdown), QFontMetricsF(font).height());
    // Placed from the bottom right of the whole area, not of the card.
    const QRectF countdownRect(
        QPointF(size.width() - padding * k - text.width(), size.height() - padding * k - text.height()),
        text);
    return {k, cardRect, disc, JoinColumn::layout(code, k, columnFrame, true), countdownRect, font};
}

void JoinCard::paint(QPainter& painter, QSizeF size, const QString& code, const JoinMarkCode::Digits& digits,
                     double t, const QString& countdown)
{
    const Layout l = layout(code, countdown, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), size), Theme::scrimVenue);
    QPainterPath card;
    card.addRoundedRect(l.card, radius * l.k, radius * l.k);
    Styling::paintShadow(painter, card, Theme::shadowPanel, l.k);
    painter.fillPath(card, Theme::bgBase);
    JoinMarkDisc::paint(painter, l.disc, digits, t);
    JoinColumn::paint(painter, l.column);

    painter.setFont(l.countdownFont);
    painter.setPen(Theme::text3);
    // Text is placed by its baseline, hence the ascent added to the top of the rectangle.
    Styling::drawEqualDigits(
        painter, QPointF(l.countdown.left(), l.countdown.top() + QFontMetricsF(l.countdownFont).ascent()),
        countdown);
    painter.restore();
}

void JoinCard::draw(QPainter& painter, QSizeF size)
{
    paint(painter, size, code(), digits(), time(), m_countdown);
}

} // namespace Zadizo
