/*
 * Picks the capture backend from the session type and the portal's answer.
 */
#include "CaptureBackends.h"

#include "PortalCaptureBackend.h"
#include "Platform/Desktop/X11CaptureSources.h"
#include "Platform/System/PortalScreenCast.h"

namespace Zadizo {

std::unique_ptr<CaptureBackend> makeCaptureBackend(X11CaptureBackend::Desktop desktop, QDBusConnection sessionBus)
{
    if (isWaylandSession()) {
        // Without capabilities control falls through to the X11 backend, so the caller gets a
        // backend either way.
        if (const auto capabilities = PortalScreenCast::capabilities(sessionBus))
            return std::make_unique<PortalCaptureBackend>(*capabilities, sessionBus);
    }
    return std::make_unique<X11CaptureBackend>(std::move(desktop));
}

} // namespace Zadizo
