/*
 * Fades a transparent overlay in and out and leaves the picture itself to subclasses. setShown()
 * records the target and starts the frame ticker, frame() moves the opacity along an eased curve,
 * and paintEvent() applies it to whatever draw() produces. The named and ring overlays add content
 * that requests a repaint only when it really changes.
 */
#include "Features/Venue/VenueOverlay.h"

#include "DesignSystem/AbsoluteFrameTicker.h"

#include <QEasingCurve>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace Zadizo {

namespace {

// Ease in and out: the standard timing curve's control points.
const QEasingCurve& easeInOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

VenueOverlay::VenueOverlay(double fadeSeconds, Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock),
      m_length(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(fadeSeconds))),
      m_frames(clock, [this] { frame(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    QWidget::hide();
}

void VenueOverlay::setShown(bool shown, bool animated)
{
    const bool turning = shown != m_shown;
    m_shown = shown;
    // A jump is applied even when the target is unchanged, so it also cuts short a running fade. A
    // zero length takes this path too, which keeps frame() from dividing by zero.
    if (!animated || m_length.count() <= 0) {
        m_frames.stop();
        m_opacity = shown ? 1 : 0;
        setVisible(shown);
        update();
        return;
    }
    // Repeating the current target mid-fade must not restart the fade.
    if (!turning)
        return;
    // A fade reversed at opacity 0.3 starts from 0.3, not from an end, and takes the full length
    // to reach its target.
    m_from = m_opacity;
    m_start = m_clock.now();
    // The widget has to be visible during a fade in; on a fade out it stays visible until frame()
    // hides it at the end.
    if (shown)
        QWidget::show();
    m_frames.start();
}

void VenueOverlay::frame()
{
    const double elapsed = std::chrono::duration<double>(m_clock.now() - m_start).count();
    const double length = std::chrono::duration<double>(m_length).count();
    const double progress = std::clamp(elapsed / length, 0.0, 1.0);
    const double target = m_shown ? 1 : 0;
    // Halfway through a fade in from 0 the symmetric curve gives about 0.5; from 0.4 the same
    // moment gives 0.4 + 0.6 * 0.5 = 0.7.
    m_opacity = m_from + (target - m_from) * easeInOut().valueForProgress(progress);
    if (progress >= 1) {
        // Set exactly, so paintEvent()'s test for full opacity does not hang on rounding in the
        // curve.
        m_opacity = target;
        m_frames.stop();
        if (!m_shown)
            QWidget::hide();
    }
    update();
}

void VenueOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_opacity >= 1) {
        draw(painter, QSizeF(size()));
        return;
    }
    // Mid-fade the whole picture fades as one layer, so shapes drawn over each other do not show through.
    const double ratio = devicePixelRatioF();
    // Sized in device pixels, so a 100 by 50 widget at ratio 2 gets a 200 by 100 layer and stays
    // sharp while fading.
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        draw(layerPainter, QSizeF(size()));
    }
    painter.setOpacity(m_opacity);
    painter.drawImage(QPointF(0, 0), layer);
}

void NamedOverlay::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

// m_code is declared before m_digits, so it is already constructed when the digits are computed
// from it.
RingOverlay::RingOverlay(double fadeSeconds, Clock& clock, QWidget* parent)
    : VenueOverlay(fadeSeconds, clock, parent), m_digits(JoinMarkCode::digits(m_code)),
      m_ticker(new AbsoluteFrameTicker(*this, clock))
{
}

void RingOverlay::setCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    m_digits = JoinMarkCode::digits(code);
    update();
}

void RingOverlay::setStill(bool still)
{
    m_ticker->setStill(still);
}

double RingOverlay::time() const
{
    return m_ticker->time();
}

} // namespace Zadizo
