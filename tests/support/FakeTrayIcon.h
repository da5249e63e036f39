#pragma once

#include "Platform/Desktop/TrayIcon.h"

#include <QMenu>
#include <QPointer>

namespace Zadizo::Test {

// A tray icon clicked by the test; the menu it would open is kept for the test to read.
class FakeTrayIcon : public TrayIcon
{
    Q_OBJECT

public:
    void setIcon(const QIcon& icon) override { this->icon = icon; }
    void show() override { shown = true; }
    QRect geometry() const override { return QRect(); }
    void popUp(QMenu* menu) override
    {
        ++popUps;
        lastMenu = menu;
        menu->popup(QPoint(0, 0));
    }

    void click(TrayClick click, Qt::KeyboardModifiers modifiers = {}) { Q_EMIT clicked(click, modifiers); }

    QIcon icon;
    bool shown = false;
    int popUps = 0;
    QPointer<QMenu> lastMenu;
};

} // namespace Zadizo::Test
