#pragma once

#include "Platform/Desktop/TrayIcon.h"

#include <QIcon>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace Zadizo {

// The application's tray icon. A click calls onClick; a right click or an Alt-click opens a menu of the
// items menuItems gives at that moment. No menu stays attached, so a plain click always reaches onClick.
class StatusItemController : public QObject
{
    Q_OBJECT

public:
    enum class Route { Click, Menu };

    // What one click on the icon asks for.
    static Route route(TrayClick click, Qt::KeyboardModifiers modifiers);

    // tray defaults to the desktop's system tray.
    explicit StatusItemController(const QIcon& icon, std::unique_ptr<TrayIcon> tray = nullptr);
    ~StatusItemController() override;

    std::function<void()> onClick;
    // Items without a parent belong to the menu and go with it when it closes.
    std::function<QList<QAction*>()> menuItems;

    TrayIcon& tray() const { return *m_tray; }
    // The menu while it is open.
    QMenu* openMenu() const { return m_menu; }

private:
    void clicked(TrayClick click, Qt::KeyboardModifiers modifiers);
    void showMenu(const QList<QAction*>& items);

    std::unique_ptr<TrayIcon> m_tray;
    QMenu* m_menu = nullptr;
};

} // namespace Zadizo
