#pragma once

#include "Core/Displays.h"

namespace Zadizo::VenueDisplaySafety {

// Whether a display may carry the venue window: not the computer's own, not mirrored, and clear of the
// main screen (or the main screen itself).
bool isSafe(const Displays& displays, DisplayID id);

} // namespace Zadizo::VenueDisplaySafety
