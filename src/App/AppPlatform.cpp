/*
 * Fills the platform with the real Linux services. Stores, power, displays and network are made at
 * once, while the tray icon and capture backend are kept as functions, so neither exists until its
 * function is called. The session's socket and commands stay unset here.
 */
#include "App/AppConfig.h"
#include "App/AppDelegate.h"
#include "Features/Venue/CaptureBackends.h"
#include "Features/Venue/WebVenuePage.h"
#include "Platform/Desktop/DesktopDisplays.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/DesktopUrlOpener.h"
#include "Platform/Desktop/TraySystemIcon.h"
#include "Platform/Desktop/X11Compositing.h"
#include "Platform/System/DBusInhibitors.h"
#include "Platform/System/KeychainSecretStore.h"
#include "Platform/System/UPowerSource.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QSettings>

namespace Zadizo {

AppPlatform AppPlatform::desktop()
{
    AppPlatform platform;
    platform.apiBaseURL = AppConfig::apiBaseURL();
    platform.secrets = std::make_shared<KeychainSecretStore>();
    platform.power = std::make_shared<UPowerSource>();
    platform.opener = std::make_unique<DesktopUrlOpener>();
    platform.network = std::make_unique<QNetworkAccessManager>();
    platform.displays = std::make_unique<DesktopDisplays>();
    platform.inhibitors = std::make_unique<DBusInhibitors>();
    platform.screens = std::make_unique<DesktopScreens>();
    platform.compositing = std::make_unique<X11Compositing>();
    // The default constructor takes the organisation and application names from QCoreApplication,
    // so they must be set before this runs.
    platform.settings = std::make_unique<QSettings>();
    platform.makeTray = [] { return std::make_unique<TraySystemIcon>(); };
    // The desktop portal's in a Wayland session that has it, X11's everywhere else.
    platform.makeCapture = [](X11CaptureBackend::Desktop desktop) {
        return makeCaptureBackend(std::move(desktop), QDBusConnection::sessionBus());
    };
    platform.pages = WebVenuePage::factory();
    // Only makes the running event loop return with 0; before the loop has started, the call has
    // no effect.
    platform.exit = [] { QCoreApplication::exit(0); };
    return platform;
}

} // namespace Zadizo
