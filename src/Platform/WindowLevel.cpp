#include "Platform/WindowLevel.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

} // namespace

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
    // Both levels stay above other applications' windows; the raised one also goes above every window of
    // ours stacked over it now or shown later, such as a full-screen one.
    window.setProperty(levelProperty, static_cast<int>(level));
    LevelKeeper::instance().set(window, level == WindowLevel::Elevated);
    if (level == WindowLevel::Elevated && window.isVisible())
        window.raise();
}

WindowLevel windowLevel(const QWidget& window)
{
    return window.property(levelProperty).toInt() == static_cast<int>(WindowLevel::Elevated)
               ? WindowLevel::Elevated
               : WindowLevel::Floating;
}

} // namespace Zadizo
