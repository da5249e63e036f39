#pragma once

#include "LineupChannel.h"
#include "Services/LineupConnection.h"

#include <memory>

namespace Zadizo {

// One host socket connection as the lineup session reads and writes it; its frames are one stream.
class LineupConnectionAdapter final : public LineupChannel
{
public:
    explicit LineupConnectionAdapter(std::shared_ptr<LineupConnection> connection);

    Task<std::optional<HostFrame>> nextFrame() override;
    void close() override;
    Task<bool> send(QString text) override;
    Task<bool> sendHeartbeat(bool stage, std::optional<MacWord> mac) override;

private:
    std::shared_ptr<LineupConnection> m_connection;
    FrameStream m_frames;
};

} // namespace Zadizo
