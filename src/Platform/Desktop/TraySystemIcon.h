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
    // Read from the screen around the placed icon.
    std::optional<QColor> backdrop() const override;

    // The commonest colour of a picture of the icon and a margin around it, its own picture left out but for
    // its outermost pixels, where no icon draws.
    static std::optional<QColor> backdropOf(const QImage& picture, const QRect& icon);

private:
    QSystemTrayIcon m_icon;
};

} // namespace Zadizo
