/*
 * Each query takes a fresh reading from the source, so two calls may differ; word takes both facts
 * from a single reading, so they belong together.
 */
#include "Services/MacPower.h"

#include <utility>

namespace Zadizo {

MacPower::MacPower(std::shared_ptr<PowerSource> source) : m_source(std::move(source)) {}

std::optional<bool> MacPower::lidClosed() const
{
    return m_source->read().lidClosed;
}

std::optional<bool> MacPower::onPower() const
{
    return m_source->read().onPower;
}

std::optional<MacWord> MacPower::word() const
{
    return wordFrom(m_source->read());
}

std::optional<MacWord> MacPower::wordFrom(const PowerReading& reading)
{
    // Power decides alone: unknown power gives nothing even with a known lid.
    if (!reading.onPower)
        return std::nullopt;
    return MacWord{*reading.onPower, reading.lidClosed.value_or(false)};
}

} // namespace Zadizo
