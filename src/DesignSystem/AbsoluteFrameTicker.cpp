/*
 * Drives a view's repaints from its visibility and the still flag. Show and hide events reach the
 * event filter, which has follow() start or stop the frame ticker; each frame stores the wall time
 * and asks for a repaint.
 */
#include "DesignSystem/AbsoluteFrameTicker.h"

#include <QEvent>
#include <QWidget>

namespace Zadizo {

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceMSecs = 978'307'200'000;
} // namespace

// The view is the parent, so it deletes the ticker; the clock is held by reference and must
// outlive it.
AbsoluteFrameTicker::AbsoluteFrameTicker(QWidget& view, Clock& clock)
    : QObject(&view), m_view(view), m_clock(clock), m_frames(
                                                        clock, [this] { frame(); }, interval),
      m_time(absoluteSeconds(clock.wallNow()))
{
    view.installEventFilter(this);
    follow();
}

// 978,307,201,500 ms since the Unix epoch gives 1.5.
double AbsoluteFrameTicker::absoluteSeconds(const QDateTime& utc)
{
    return static_cast<double>(utc.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

void AbsoluteFrameTicker::setStill(bool still)
{
    if (still == m_still)
        return;
    m_still = still;
    follow();
}

void AbsoluteFrameTicker::frame()
{
    m_time = absoluteSeconds(m_clock.wallNow());
    m_view.update();
}

// Frames run while the view is shown and not still; nothing is booked otherwise.
void AbsoluteFrameTicker::follow()
{
    if (m_view.isVisible() && !m_still)
        m_frames.start();
    else
        m_frames.stop();
}

bool AbsoluteFrameTicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_view && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // Taken even when still, since no later frame would refresh the time.
        if (event->type() == QEvent::Show)
            frame();
        follow();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Zadizo
