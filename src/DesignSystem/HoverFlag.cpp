/*
 * Watches another widget's events and reduces them to one flag. Enter and Leave change it and
 * report at once, while Hide clears it without a report and remembers that one is owed, which the
 * next Show delivers.
 */
#include "DesignSystem/HoverFlag.h"

#include <QEvent>
#include <QWidget>

namespace Zadizo {

HoverFlag::HoverFlag(QWidget* widget, std::function<void()> changed)
    : QObject(widget), m_changed(std::move(changed))
{
    widget->installEventFilter(this);
}

bool HoverFlag::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        set(true);
        break;
    case QEvent::Leave:
        set(false);
        break;
    case QEvent::Hide:
        // Hidden, and possibly half destroyed: forget the pointer now, tell the view when it shows again.
        m_missed = m_missed || m_hovering;
        m_hovering = false;
        break;
    case QEvent::Show:
        if (m_missed && m_changed)
            m_changed();
        m_missed = false;
        break;
    default:
        break;
    }
    // The filter only observes: returning false lets the widget handle the event as usual.
    return false;
}

void HoverFlag::set(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    if (m_changed)
        m_changed();
}

} // namespace Zadizo
