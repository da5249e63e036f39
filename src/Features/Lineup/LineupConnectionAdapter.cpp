/*
 * Presents a socket connection as a channel, turning its results into plain optionals and
 * booleans.
 */
#include "LineupConnectionAdapter.h"

#include <utility>

namespace Zadizo {

// m_frames is made from the member, as the parameter has been moved from; m_connection must
// therefore stay declared before it.
LineupConnectionAdapter::LineupConnectionAdapter(std::shared_ptr<LineupConnection> connection)
    : m_connection(std::move(connection)), m_frames(m_connection->frames())
{
}

Task<std::optional<HostFrame>> LineupConnectionAdapter::nextFrame()
{
    auto outcome = co_await m_frames.next();
    if (!outcome)
        co_return std::nullopt;
    co_return std::move(outcome.value());
}

void LineupConnectionAdapter::close()
{
    m_connection->close(QWebSocketProtocol::CloseCodeGoingAway);
}

Task<bool> LineupConnectionAdapter::send(QString text)
{
    // The local copy keeps the connection alive until the send ends, even if the adapter goes
    // first.
    const auto connection = m_connection;
    co_return (co_await connection->send(std::move(text))).ok();
}

Task<bool> LineupConnectionAdapter::sendHeartbeat(bool stage, std::optional<MacWord> mac)
{
    const auto connection = m_connection;
    co_return (co_await connection->sendHeartbeat(stage, mac)).ok();
}

} // namespace Zadizo
