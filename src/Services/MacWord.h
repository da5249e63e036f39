#pragma once

namespace Zadizo {

// The power and lid facts as a heartbeat carries them.
struct MacWord
{
    bool onPower = false;
    bool lidClosed = false;
    friend bool operator==(const MacWord&, const MacWord&) = default;
};

} // namespace Zadizo
