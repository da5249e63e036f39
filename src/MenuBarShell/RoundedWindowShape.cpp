/*
 * Cuts a window to rounded corners with a mask while compositing is inactive and clears the mask
 * while it is active. The choice is made at construction and on each compositing change, and m_cut
 * remembers it for the resize filter.
 */
#include "MenuBarShell/RoundedWindowShape.h"

#include "Platform/Desktop/Compositing.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Zadizo {

RoundedWindowShape::RoundedWindowShape(QWidget& window, double radius, Compositing& compositing)
    : QObject(&window), m_window(window), m_radius(radius), m_compositing(compositing)
{
    window.installEventFilter(this);
    connect(&compositing, &Compositing::changed, this, &RoundedWindowShape::apply);
    apply();
}

QRegion RoundedWindowShape::outline(QSize size, double radius)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    // Limited to half the shorter side, so opposite corners cannot overlap.
    const double r = std::min({radius, w / 2.0, h / 2.0});
    QRegion region;
    const int rows = static_cast<int>(std::ceil(r));
    // The corner rows, each as wide as the pixels whose centres the corner's arc takes in.
    for (int y = 0; y < rows; ++y) {
        // For radius 10 in row 0, dy is 9.5 and dx about 6.88, so the inset is 7: column 7 has its
        // centre at 7.5, inside the arc.
        const double dy = r - (y + 0.5);
        const double dx = dy > 0 ? r - std::sqrt(std::max(0.0, r * r - dy * dy)) : 0;
        const int inset = static_cast<int>(std::ceil(dx - 0.5));
        if (inset * 2 >= w)
            continue;
        region += QRect(inset, y, w - 2 * inset, 1);
        region += QRect(inset, h - 1 - y, w - 2 * inset, 1);
    }
    if (h > 2 * rows)
        region += QRect(0, rows, w, h - 2 * rows);
    return region;
}

bool RoundedWindowShape::eventFilter(QObject* watched, QEvent* event)
{
    // A mask fits one size only, so each resize needs a new one while cutting.
    if (watched == &m_window && event->type() == QEvent::Resize && m_cut)
        apply();
    return QObject::eventFilter(watched, event);
}

void RoundedWindowShape::apply()
{
    m_cut = !m_compositing.active();
    if (m_cut)
        m_window.setMask(outline(m_window.size(), m_radius));
    else
        m_window.clearMask();
}

} // namespace Zadizo
