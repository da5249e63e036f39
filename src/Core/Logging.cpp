/*
 * Defines the venue's log categories, enabled by default from info level up.
 */
#include "Core/Logging.h"

namespace Zadizo {

Q_LOGGING_CATEGORY(venueAwakeLog, "live.zadizo.mac.venue-awake", QtInfoMsg)
Q_LOGGING_CATEGORY(venueStreamLog, "live.zadizo.mac.venue-stream", QtInfoMsg)

} // namespace Zadizo
