/*
 * Shows the time since m_start as text. Each tick arms the next one and works the text out again
 * from the wall clock rather than counting ticks, so a late tick adds no lasting error. A repaint
 * is asked for only when the text differs.
 */
#include "DesignSystem/PitchTimer.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <chrono>
#include <cmath>

namespace Zadizo {

PitchTimer::PitchTimer(const QDateTime& start, bool on, Clock& clock, QWidget* parent)
    : QWidget(parent), m_start(start), m_on(on), m_clock(clock)
{
    Styling::textStyle(this, Theme::clock);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_text = textFor(static_cast<double>(m_start.msecsTo(m_clock.wallNow())) / 1000.0);
    m_timer = m_clock.startTimer(std::chrono::seconds(1), [this] { tick(); });
}

PitchTimer::~PitchTimer()
{
    // The pending callback holds this object's pointer, so it must not outlive the object.
    if (m_timer)
        m_clock.stopTimer(m_timer);
}

QString PitchTimer::textFor(double elapsedSeconds)
{
    // Truncated toward zero, then nothing below zero; NaN counts as zero too.
    const double whole = std::trunc(elapsedSeconds);
    const long long s = whole > 0 ? static_cast<long long>(whole) : 0;
    // 61.9 seconds is cut to 61 and gives 01:01; 6000 gives 100:00, since two digits are a minimum
    // width.
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

void PitchTimer::tick()
{
    // Stores the new id, so the destructor stops the timer now pending and not the one that just
    // fired.
    m_timer = m_clock.startTimer(std::chrono::seconds(1), [this] { tick(); });
    refresh();
}

void PitchTimer::setStart(const QDateTime& start)
{
    if (start == m_start)
        return;
    m_start = start;
    refresh();
}

void PitchTimer::refresh()
{
    const QString text = textFor(static_cast<double>(m_start.msecsTo(m_clock.wallNow())) / 1000.0);
    if (text != m_text) {
        // Going from 99:59 to 100:00 adds a character, so the layout must ask for the size again;
        // at equal length a repaint is enough.
        const bool wider = text.size() != m_text.size();
        m_text = text;
        if (wider)
            updateGeometry();
        update();
    }
}

void PitchTimer::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

QColor PitchTimer::color() const
{
    return m_on ? Theme::on : Theme::text2;
}

QSize PitchTimer::sizeHint() const
{
    const QFontMetricsF m(font());
    return QSize(static_cast<int>(std::ceil(Styling::equalDigitsWidth(font(), m_text))),
                 static_cast<int>(std::ceil(m.height())));
}

void PitchTimer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(color());
    const QFontMetricsF m(font());
    const double baseline = (height() - m.height()) / 2 + m.ascent();
    Styling::drawEqualDigits(p, QPointF(0, baseline), m_text);
}

} // namespace Zadizo
