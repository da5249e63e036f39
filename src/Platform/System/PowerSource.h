#pragma once

#include <optional>

namespace Zadizo {

// What the system says about the power supply and the built-in display's lid; empty where it cannot tell.
struct PowerReading
{
    // True unless the machine draws from its battery.
    std::optional<bool> onPower;
    std::optional<bool> lidClosed;
    friend bool operator==(const PowerReading&, const PowerReading&) = default;
};

class PowerSource
{
public:
    virtual ~PowerSource() = default;
    // Answers on the calling thread without waiting long on the system.
    virtual PowerReading read() = 0;
};

} // namespace Zadizo
