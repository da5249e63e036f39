#pragma once

#include "Platform/System/PowerSource.h"

namespace Zadizo::Test {

// A power source that says what the test sets, and counts how often it was asked.
class FakePowerSource final : public PowerSource
{
public:
    PowerReading read() override
    {
        ++reads;
        return reading;
    }

    PowerReading reading;
    int reads = 0;
};

} // namespace Zadizo::Test
