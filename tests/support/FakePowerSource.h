#pragma once

#include "Platform/System/PowerSource.h"

namespace Zadizo::Test {

// A power source that says what the test sets, and counts how often it was asked.
class FakePowerSource final : public PowerSource
{
    Q_OBJECT

public:
    // Changes the reading and tells the listeners, as the system would.
    void set(PowerReading next)
    {
        reading = next;
        Q_EMIT changed();
    }

    PowerReading read() override
    {
        ++reads;
        return reading;
    }

    PowerReading reading;
    int reads = 0;
};

} // namespace Zadizo::Test
