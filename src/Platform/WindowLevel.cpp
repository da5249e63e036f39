#include "Platform/WindowLevel.h"

#include <QWidget>

namespace Zadizo {

namespace {
const char* const levelProperty = "zadizoWindowLevel";
}

void prepareFloatingWindow(QWidget& window)
{
    // A tool window stays out of the task bar and the window switcher; staying on top is what the desktop
    // knows as _NET_WM_STATE_ABOVE. Changing flags later would hide the window, so they are fixed here.
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::NoDropShadowWindowHint);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_TranslucentBackground);
}

void setWindowLevel(QWidget& window, WindowLevel level)
{
    // Both levels stay above ordinary windows; the raised one also goes above every window stacked over it
    // now, such as a full-screen window of ours.
    window.setProperty(levelProperty, static_cast<int>(level));
    if (level == WindowLevel::Elevated && window.isVisible())
        window.raise();
}

} // namespace Zadizo

namespace Zadizo {

WindowLevel windowLevel(const QWidget& window)
{
    return window.property(levelProperty).toInt() == static_cast<int>(WindowLevel::Elevated)
               ? WindowLevel::Elevated
               : WindowLevel::Floating;
}

} // namespace Zadizo
