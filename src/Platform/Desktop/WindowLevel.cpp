#include "Platform/Desktop/WindowLevel.h"

#include "Platform/Desktop/X11Connection.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace Zadizo {

namespace {

const char* const levelProperty = "zadizoWindowLevel";

// Keeps raised windows above windows of ours that are shown after them, as a level of their own would.
class LevelKeeper : public QObject
{
public:
    static LevelKeeper& instance()
    {
        static auto* keeper = [] {
            auto* created = new LevelKeeper;
            qApp->installEventFilter(created);
            return created;
        }();
        return *keeper;
    }

    void set(QWidget& window, bool elevated)
    {
        m_elevated.removeAll(nullptr);
        m_elevated.removeAll(&window);
        if (elevated)
            m_elevated.append(&window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || m_elevated.isEmpty())
            return false;
        auto* shown = static_cast<QWidget*>(watched);
        if (shown->isWindow() && !belongsToElevated(*shown))
            QTimer::singleShot(0, this, [this] { raiseAll(); });
        return false;
    }

private:
    // Menus, tool tips and the raised windows' own dialogs and flyouts stay above them.
    bool belongsToElevated(const QWidget& window) const
    {
        const Qt::WindowType type = window.windowType();
        if (type == Qt::Popup || type == Qt::ToolTip)
            return true;
        for (const QWidget* w = &window; w; w = w->parentWidget())
            if (m_elevated.contains(w))
                return true;
        return false;
    }

    void raiseAll()
    {
        for (const QPointer<QWidget>& window : m_elevated)
            if (window && window->isVisible())
                window->raise();
    }

    QList<QPointer<QWidget>> m_elevated;
};

// Asks the window manager to show the window on every virtual desktop. It reads the wish when the window
// is first mapped, so the window is created for it here.
void showOnAllDesktops(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t atom = internAtom(connection, "_NET_WM_DESKTOP");
    if (atom == XCB_ATOM_NONE)
        return;
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom,
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(connection);
}

// Task bars and pagers list every window that does not ask to be left out. Qt keeps the states it finds on a
// window it maps and adds its own (above, for staying on top).
void keepOffTaskbarAndPager(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t states[] = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || states[0] == XCB_ATOM_NONE || states[1] == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), state,
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

} // namespace

void prepareFloatingWindow(QWidget& window)
{
    // Staying on top is what the desktop knows as _NET_WM_STATE_ABOVE. Changing flags later would hide the
    // window, so they are fixed here. Being a tool window does not keep it off every task bar (openbox's
    // clients list it), so it asks to be left out as well.
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::NoDropShadowWindowHint);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_TranslucentBackground);
    showOnAllDesktops(window);
    keepOffTaskbarAndPager(window);
}

void setWindowLevel(QWidget& window, WindowLevel level)
{
    // Both levels stay above other applications' windows; the raised one also goes above every window of
    // ours stacked over it now or shown later, such as a full-screen one.
    window.setProperty(levelProperty, static_cast<int>(level));
    LevelKeeper::instance().set(window, level == WindowLevel::Elevated);
    if (level == WindowLevel::Elevated && window.isVisible())
        window.raise();
}

void prepareCoverWindow(QWidget& window)
{
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    showOnAllDesktops(window);
    keepOffTaskbarAndPager(window);
}

WindowLevel windowLevel(const QWidget& window)
{
    return window.property(levelProperty).toInt() == static_cast<int>(WindowLevel::Elevated)
               ? WindowLevel::Elevated
               : WindowLevel::Floating;
}

} // namespace Zadizo
