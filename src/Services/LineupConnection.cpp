/*
 * Hands frames, texts and the close on to one shared HostSocket and keeps no state beside it. The
 * heartbeat text is built by a static function, so sendHeartbeat goes through the same send on the
 * socket as a raw text.
 */
#include "Services/LineupConnection.h"

#include "Services/HostSocket.h"

namespace Zadizo {

LineupConnection::LineupConnection(std::shared_ptr<HostSocket> socket) : m_socket(std::move(socket)) {}

FrameStream LineupConnection::frames() const
{
    return FrameStream(m_socket);
}

Task<Result<Done, SocketFailure>> LineupConnection::send(QString raw) const
{
    co_return m_socket->send(raw);
}

Task<Result<Done, SocketFailure>> LineupConnection::sendHeartbeat(bool stage,
                                                                  std::optional<MacWord> mac) const
{
    co_return m_socket->send(heartbeat(stage, mac));
}

void LineupConnection::close(QWebSocketProtocol::CloseCode code, const QString& reason) const
{
    m_socket->close(code, reason);
}

// Without mac the member is left out, not written as null: stage true gives
// {"type":"heartbeat","stage":true}.
QString LineupConnection::heartbeat(bool stage, std::optional<MacWord> mac)
{
    const auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    QString text = QStringLiteral(R"({"type":"heartbeat","stage":)") + word(stage);
    if (!mac)
        return text + u'}';
    // The last piece closes two objects, mac and the heartbeat around it.
    return text + QStringLiteral(R"(,"mac":{"onPower":)") + word(mac->onPower) +
           QStringLiteral(R"(,"lidClosed":)") + word(mac->lidClosed) + QStringLiteral("}}");
}

} // namespace Zadizo
