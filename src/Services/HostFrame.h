#pragma once

#include "Services/LineupSnapshot.h"

#include <QString>

#include <optional>
#include <variant>

namespace Zadizo {

// One incoming host-socket frame that matters.
struct HostFrame
{
    // The complete text of a signalling frame, exactly as received.
    struct Signal
    {
        QString text;
        friend bool operator==(const Signal&, const Signal&) = default;
    };
    struct ShowJoin
    {
        friend bool operator==(const ShowJoin&, const ShowJoin&) = default;
    };

    std::variant<LineupSnapshot, Signal, ShowJoin> value;
    friend bool operator==(const HostFrame&, const HostFrame&) = default;

    // Empty for any text that is not a frame of a known type, or a snapshot that does not read.
    static std::optional<HostFrame> read(const QString& text);
};

} // namespace Zadizo
