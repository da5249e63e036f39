#pragma once

#include "Core/Displays.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

namespace Zadizo {

// One attached screen in Qt's desktop coordinates (top-left origin, y grows downwards).
struct ScreenInfo
{
    QString name;       // the display's name as the window system gives it (QScreen::name())
    QRect frame;        // the whole screen
    QRect visibleFrame; // the part not taken by panels and docks of the desktop
    // The display behind the screen, so that a screen can be told from the venue's display.
    std::optional<DisplayID> displayID = std::nullopt;

    bool operator==(const ScreenInfo&) const = default;
};

// The attached screens, in the window system's order, and a notice when they change.
class Screens : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<ScreenInfo> list() const = 0;
    // The name of the primary screen; empty when there is none.
    virtual QString primary() const = 0;

Q_SIGNALS:
    // Screens were added or removed, or one changed its geometry or primacy.
    void changed();
};

} // namespace Zadizo
