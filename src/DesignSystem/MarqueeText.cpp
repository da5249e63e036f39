/*
 * Draws one line of text and, while the pointer is over a text too wide for the widget, scrolls it
 * in a loop. Entering stores a start time and starts the ticker, whose callback asks for repaints;
 * each paint works out the offset from the clock, so late or dropped frames do not change the
 * speed. Leaving or hiding clears the start time, which puts the text back at offset 0.
 */
#include "DesignSystem/MarqueeText.h"

#include "DesignSystem/Styling.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <chrono>
#include <cmath>

namespace Zadizo {

MarqueeText::MarqueeText(const QString& text, const Tokens::TextStyle& style, const QColor& color,
                         Clock& clock, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(Styling::font(style)), m_color(color), m_clock(clock),
      m_frames(clock, [this] { update(); })
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    measure();
}

void MarqueeText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Measured before updateGeometry(), because the layout then asks sizeHint(), which reads the
    // stored width.
    measure();
    updateGeometry();
    update();
}

void MarqueeText::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void MarqueeText::measure()
{
    m_fullWidth = QFontMetricsF(m_font).horizontalAdvance(m_text);
}

double MarqueeText::offsetAfter(double seconds, double fullWidth)
{
    const double period = gap + fullWidth;
    // Returns 0 for a period that is zero, negative or not a number, where fmod would give no
    // usable offset.
    if (!(period > 0))
        return 0;
    // One period is the text plus the gap. A text 160 wide has a period of 200, so after 7 seconds
    // the distance of 224 wraps to 24. At the wrap the second copy stands exactly where the first
    // one began, so the jump is not seen.
    return std::fmod(seconds * speed, period);
}

double MarqueeText::offset() const
{
    if (!m_hoverStart)
        return 0;
    const double seconds = std::chrono::duration<double>(m_clock.now() - *m_hoverStart).count();
    return offsetAfter(seconds, m_fullWidth);
}

QSize MarqueeText::sizeHint() const
{
    return QSize(static_cast<int>(std::ceil(m_fullWidth)),
                 static_cast<int>(std::ceil(QFontMetricsF(m_font).height())));
}

QSize MarqueeText::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout make the widget narrower than its text; otherwise the
    // text would not be cut off.
    return QSize(0, sizeHint().height());
}

void MarqueeText::resizeEvent(QResizeEvent* event)
{
    m_shownWidth = width();
    // Until the first resize the shown width is 0, and without this flag any text would count as
    // truncated.
    m_laidOut = true;
    QWidget::resizeEvent(event);
}

void MarqueeText::enterEvent(QEnterEvent* event)
{
    // The decision to scroll is taken only here; width changes later do not stop a running scroll.
    if (truncated()) {
        m_hoverStart = m_clock.now();
        m_frames.start();
    } else {
        stopScrolling();
    }
    QWidget::enterEvent(event);
}

void MarqueeText::leaveEvent(QEvent* event)
{
    stopScrolling();
    QWidget::leaveEvent(event);
}

void MarqueeText::hideEvent(QHideEvent* event)
{
    stopScrolling();
    QWidget::hideEvent(event);
}

void MarqueeText::stopScrolling()
{
    m_hoverStart.reset();
    m_frames.stop();
    update();
}

void MarqueeText::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const double ratio = devicePixelRatioF();
    // The text goes into a transparent layer first, because the fade below erases pixels and would
    // also erase the background if drawn straight on the widget. The layer is sized in device
    // pixels to stay sharp on scaled screens.
    QImage layer(QSize(std::ceil(width() * ratio), std::ceil(height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(m_font);
        p.setPen(m_color);
        const QFontMetricsF metrics(m_font);
        const double baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
        const double x = -offset();
        p.drawText(QPointF(x, baseline), m_text);
        if (truncated())
            p.drawText(QPointF(x + m_fullWidth + gap, baseline), m_text);
        if (truncated()) {
            QLinearGradient mask(width() - fade, 0, width(), 0);
            mask.setColorAt(0, Qt::black);
            mask.setColorAt(1, Qt::transparent);
            // This mode keeps the drawn pixels in proportion to the mask's alpha: black keeps them
            // whole, transparent removes them.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(QRectF(width() - fade, 0, fade, height()), mask);
        }
    }
    QPainter(this).drawImage(QPointF(0, 0), layer);
}

} // namespace Zadizo
