/*
 * Takes and drops system inhibitors according to whether an event is being shown. sync() decides
 * from the display choice and the event status, and acts only when that differs from the current
 * hold, so repeated calls are harmless. Sleep and screen holds last as long as the hold itself,
 * while the lid hold comes and goes with line power through followPower().
 */
#include "Features/Venue/VenueAwake.h"

#include "Core/Logging.h"

namespace Zadizo {

const QString VenueAwake::reason = QStringLiteral("Zadizo is showing an event on the venue screen");

VenueAwake::VenueAwake(Inhibitors& inhibitors, PowerSource& power) : m_inhibitors(inhibitors), m_power(power)
{
    m_powerWatch = QObject::connect(&power, &PowerSource::changed, [this] { followPower(); });
}

VenueAwake::~VenueAwake()
{
    // Disconnected first, so no power notice can reach an object being destroyed.
    QObject::disconnect(m_powerWatch);
    release();
}

void VenueAwake::sync(bool projecting, const std::optional<EventWire>& event)
{
    const bool wanted =
        projecting && event &&
        (event->status == EventWire::Status::live || event->status == EventWire::Status::interrupted);
    const Hold now = hold.get();
    if (now == Hold::held && !wanted) {
        release();
    } else if (now == Hold::released && wanted) {
        m_sleep = m_inhibitors.hold(Inhibit::sleepAndIdle, reason);
        m_screen = m_inhibitors.hold(Inhibit::screenBlank, reason);
        // Must precede followPower(), which returns at once unless the state is held.
        hold = Hold::held;
        followPower();
        qCInfo(venueAwakeLog, "held: the venue stays lit while the event runs");
    }
}

void VenueAwake::release()
{
    if (hold.get() != Hold::held)
        return;
    m_lid.reset();
    m_screen.reset();
    m_sleep.reset();
    hold = Hold::released;
    qCInfo(venueAwakeLog, "released: the computer sleeps on its own timers");
}

// Closing the lid on battery should still put the computer to sleep, so the lid is held only on line power.
void VenueAwake::followPower()
{
    if (hold.peek() != Hold::held)
        return;
    // An unknown power state counts as battery, so the lid is not held.
    const bool onPower = m_power.read().onPower.value_or(false);
    if (onPower && !m_lid)
        m_lid = m_inhibitors.hold(Inhibit::lidSwitch, reason);
    else if (!onPower)
        m_lid.reset();
}

} // namespace Zadizo
