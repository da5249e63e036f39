/*
 * Lists Qt's screens with their full and available geometry and display id, and forwards Qt's
 * screen signals as changed, unmerged, so one rearrangement may emit it several times.
 */
#include "Platform/Desktop/DesktopScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace Zadizo {

DesktopScreens::DesktopScreens(QObject* parent) : Screens(parent)
{
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A screen attached later needs its own connections, or its geometry changes would go
        // unheard.
        watch(screen);
        Q_EMIT changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &Screens::changed);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &Screens::changed);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void DesktopScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Screens::changed);
    // Available geometry can change by itself, for instance when a panel appears, with the
    // screen's size staying the same.
    connect(screen, &QScreen::availableGeometryChanged, this, &Screens::changed);
}

QList<ScreenInfo> DesktopScreens::list() const
{
    QList<ScreenInfo> result;
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        // Qt keeps a placeholder screen while no display is attached; it is no place for a window.
        if (screen->name().isEmpty() && screen->geometry().isEmpty())
            continue;
        result.append(
            {screen->name(), screen->geometry(), screen->availableGeometry(), m_displays.idOf(*screen)});
    }
    return result;
}

QString DesktopScreens::primary() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Qt may have no primary screen; the name is then empty.
    return screen ? screen->name() : QString();
}

} // namespace Zadizo
