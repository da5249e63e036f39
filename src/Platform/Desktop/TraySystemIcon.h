#pragma once

#include "Platform/Desktop/TrayIcon.h"

#include <QSystemTrayIcon>

namespace Zadizo {

// The tray icon of the freedesktop desktop (a StatusNotifierItem, or an XEmbed icon where the desktop's
// tray only takes those), as Qt provides it.
class TraySystemIcon : public TrayIcon
{
    Q_OBJECT

public:
    explicit TraySystemIcon(QObject* parent = nullptr);

    void setIcon(const QIcon& icon) override;
    void show() override;
    QRect geometry() const override;
    void popUp(QMenu* menu) override;

private:
    QSystemTrayIcon m_icon;
};

} // namespace Zadizo
