#pragma once

#include "Core/Task.h"
#include "Services/HostFrame.h"
#include "Services/MacWord.h"

#include <QString>

#include <optional>

namespace Zadizo {

// One host socket as the lineup session uses it.
class LineupChannel
{
public:
    virtual ~LineupChannel() = default;

    // The next frame that matters, or nothing once the socket has closed or failed. One call at a time.
    virtual Task<std::optional<HostFrame>> nextFrame() = 0;
    // Closes with 1001 (going away); a pending nextFrame() then ends with nothing.
    virtual void close() = 0;
    // Each answers whether the text went out.
    virtual Task<bool> send(QString text) = 0;
    virtual Task<bool> sendHeartbeat(bool stage, std::optional<MacWord> mac) = 0;
};

} // namespace Zadizo
