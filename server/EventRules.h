#pragma once

#include <QtGlobal>

#include <optional>

namespace Zadizo {

// When a running event ends by itself. Pure: it judges stored facts, so a restarted service, or any of
// several instances, reaches the same verdict.
class EventRules
{
public:
    static constexpr qint64 kHostAwayMs = 30 * 60 * 1000;
    static constexpr qint64 kUnattendedMs = 30 * 60 * 1000;

    struct Facts
    {
        std::optional<qint64> endsBy;
        bool actOnStage = false;
        // Since when a phone holds the controls.
        std::optional<qint64> handedOverAt;
        // Since when the host has had no socket open, no stage, and no power by its heartbeats.
        std::optional<qint64> awaySince;
        std::optional<qint64> stageLostAt;
        std::optional<qint64> offPowerSince;
    };
    enum class Ending { EndTime, HostAway, NoStage, OffPower };

    static std::optional<Ending> ending(const Facts& facts, qint64 now);
};

} // namespace Zadizo
