#pragma once

#include "CaptureBackend.h"
#include "X11CaptureBackend.h"

#include <QDBusConnection>

#include <memory>

namespace Zadizo {

// The one place that chooses how this session captures the host's own screen; the application calls it
// once and hands the backend to MyScreenCapture. In a Wayland session whose session bus has the desktop
// portal's ScreenCast, the portal's backend (its own picker, frames from PipeWire); everywhere else the X11
// backend, which in a Wayland session without the portal offers the windows of X11 applications only and
// says so. desktop is what the X11 backend needs of the application; the portal's needs nothing of it.
std::unique_ptr<CaptureBackend> makeCaptureBackend(X11CaptureBackend::Desktop desktop,
                                                   QDBusConnection sessionBus = QDBusConnection::sessionBus());

} // namespace Zadizo
