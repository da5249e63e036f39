#pragma once

#include "Platform/System/PowerSource.h"
#include "Services/MacWord.h"

#include <memory>
#include <optional>

namespace Zadizo {

// Reads power and lid from the system on every call; copies share one source.
class MacPower
{
public:
    explicit MacPower(std::shared_ptr<PowerSource> source);

    std::optional<bool> lidClosed() const;
    std::optional<bool> onPower() const;
    // Empty exactly when the power supply cannot be read; a lid that cannot be read counts as open.
    std::optional<MacWord> word() const;

    static std::optional<MacWord> wordFrom(const PowerReading& reading);

private:
    std::shared_ptr<PowerSource> m_source;
};

} // namespace Zadizo
