#pragma once

#include "LineupChannel.h"

#include <QString>

#include <memory>

namespace Zadizo {

// Opens host sockets. A dial never fails here: a socket that cannot open ends its frames at once.
class LineupSocket
{
public:
    virtual ~LineupSocket() = default;
    virtual std::shared_ptr<LineupChannel> connect(const QString& bearer) = 0;
};

} // namespace Zadizo
