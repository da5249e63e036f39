#include "EventRules.h"

#include <algorithm>

namespace Zadizo {

std::optional<EventRules::Ending> EventRules::ending(const Facts& f, qint64 now)
{
    if (f.awaySince && now - *f.awaySince >= kHostAwayMs)
        return Ending::HostAway;
    // The host at the computer ends an act themselves; a phone's evening waits for the act on stage.
    if (f.endsBy && *f.endsBy <= now && !(f.handedOverAt && f.actOnStage))
        return Ending::EndTime;
    if (!f.handedOverAt)
        return std::nullopt;
    // A loss from before the handover counts from the handover: that is when the promise was made.
    const auto unattended = [&](const std::optional<qint64>& since) {
        return since && now - std::max(*since, *f.handedOverAt) >= kUnattendedMs;
    };
    if (unattended(f.stageLostAt))
        return Ending::NoStage;
    if (unattended(f.offPowerSince))
        return Ending::OffPower;
    return std::nullopt;
}

} // namespace Zadizo
