/*
 * Decides from the current display lists whether one display may carry the venue, rejecting on the
 * online list first and then comparing screen frames.
 */
#include "Features/Venue/VenueDisplaySafety.h"

#include <algorithm>

namespace Zadizo::VenueDisplaySafety {

bool isSafe(const Displays& displays, DisplayID id)
{
    const QList<OnlineDisplay> online = displays.online();
    const auto display =
        std::find_if(online.begin(), online.end(), [id](const OnlineDisplay& d) { return d.id == id; });
    if (display != online.end() && (display->builtIn || display->mirrored))
        return false;

    const QList<DisplayScreen> screens = displays.screens();
    const auto screen =
        std::find_if(screens.begin(), screens.end(), [id](const DisplayScreen& s) { return s.id == id; });
    // With no screen there is no frame to compare, so the answer is yes.
    if (screen == screens.end())
        return true;
    const std::optional<DisplayScreen> main = displays.mainScreen();
    if (!main || main->id == id)
        return true;
    // Frames 0-1920 and 1920-3840 side by side only touch, which passes.
    return !screen->frame.intersects(main->frame);
}

} // namespace Zadizo::VenueDisplaySafety
