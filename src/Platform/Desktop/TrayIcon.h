#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QRect>

#include <optional>

class QMenu;

namespace Zadizo {

// Which button the host pressed on the tray icon.
enum class TrayClick { Primary, Secondary, Middle, Double };

// The application's icon in the desktop's system tray.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void show() = 0;
    // Where the icon is on the desktop; empty while the tray has not placed it.
    virtual QRect geometry() const = 0;
    // Opens the menu at the icon (at the pointer when the icon's place is unknown).
    virtual void popUp(QMenu* menu) = 0;
    // What the tray shows around the icon; absent while the icon is not placed or the tray cannot tell.
    virtual std::optional<QColor> backdrop() const { return std::nullopt; }

Q_SIGNALS:
    // One click, with the keyboard modifiers held at that moment.
    void clicked(Zadizo::TrayClick click, Qt::KeyboardModifiers modifiers);
};

} // namespace Zadizo
