#pragma once

#include "Core/Tracked.h"
#include "Platform/System/Inhibitors.h"
#include "Platform/System/PowerSource.h"
#include "Services/EventWire.h"

#include <QMetaObject>
#include <QString>

#include <memory>
#include <optional>

namespace Zadizo {

// Keeps the computer and its screen awake while an event shows on a venue display: no idle sleep, no
// blanking, and while on line power no sleep when the lid closes (on battery a closed laptop still sleeps).
// Main thread only.
class VenueAwake final
{
public:
    enum class Hold { held, released };

    static const QString reason;

    VenueAwake(Inhibitors& inhibitors, PowerSource& power);
    // Releases a hold still taken.
    ~VenueAwake();
    VenueAwake(const VenueAwake&) = delete;
    VenueAwake& operator=(const VenueAwake&) = delete;

    Tracked<Hold> hold{Hold::released};

    // projecting: a venue display is chosen. Holds while the event is live or interrupted.
    void sync(bool projecting, const std::optional<EventWire>& event);
    void release();

private:
    void followPower();

    Inhibitors& m_inhibitors;
    PowerSource& m_power;
    // The system's holds live here and nowhere else: dropping one releases it.
    std::unique_ptr<InhibitHold> m_sleep;
    std::unique_ptr<InhibitHold> m_screen;
    std::unique_ptr<InhibitHold> m_lid;
    QMetaObject::Connection m_powerWatch;
};

} // namespace Zadizo
