/*
 * Sorts clicks on a tray icon into a plain callback or a menu built afresh for that click, held in
 * m_menu until it hides.
 */
#include "MenuBarShell/StatusItemController.h"

#include "Platform/Desktop/TraySystemIcon.h"

#include <QAction>
#include <QMenu>

namespace Zadizo {

StatusItemController::Route StatusItemController::route(TrayClick click, Qt::KeyboardModifiers modifiers)
{
    if (click == TrayClick::Secondary || modifiers.testFlag(Qt::AltModifier))
        return Route::Menu;
    return Route::Click;
}

StatusItemController::StatusItemController(const QIcon& icon, std::unique_ptr<TrayIcon> tray)
    : m_tray(tray ? std::move(tray) : std::make_unique<TraySystemIcon>())
{
    m_tray->setIcon(icon);
    connect(m_tray.get(), &TrayIcon::clicked, this, &StatusItemController::clicked);
    m_tray->show();
}

StatusItemController::~StatusItemController()
{
    // The menu has no parent, so it is deleted here. Disconnecting first keeps a late aboutToHide
    // from reaching a controller that is being destroyed.
    if (m_menu) {
        m_menu->disconnect(this);
        delete m_menu;
    }
}

void StatusItemController::clicked(TrayClick click, Qt::KeyboardModifiers modifiers)
{
    // Without a provider, or with an empty list, a menu click falls through to onClick.
    if (route(click, modifiers) == Route::Menu && menuItems) {
        const QList<QAction*> items = menuItems();
        if (!items.isEmpty()) {
            showMenu(items);
            return;
        }
    }
    if (onClick)
        onClick();
}

void StatusItemController::showMenu(const QList<QAction*>& items)
{
    delete m_menu;
    m_menu = new QMenu();
    for (QAction* item : items) {
        if (!item->parent())
            item->setParent(m_menu);
        m_menu->addAction(item);
    }
    QMenu* menu = m_menu;
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        // Let go only after the chosen item has been triggered.
        menu->deleteLater();
        // Another menu may have taken the place by now; the old one's closing must not clear it.
        if (m_menu == menu)
            m_menu = nullptr;
    });
    m_tray->popUp(menu);
}

} // namespace Zadizo
