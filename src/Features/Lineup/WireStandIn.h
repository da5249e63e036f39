#pragma once

// Stand-ins for the socket client's records until its branch lands.

#include "Services/LineupSnapshot.h"

#include <QString>

#include <variant>

namespace Zadizo {

struct HostFrame
{
    struct Signal
    {
        QString text;
    };
    struct ShowJoin
    {
    };
    std::variant<LineupSnapshot, Signal, ShowJoin> value;
};

struct MacWord
{
    bool onPower = false;
    bool lidClosed = false;
    friend bool operator==(const MacWord&, const MacWord&) = default;
};

} // namespace Zadizo
