#pragma once

#include "Core/Task.h"
#include "Services/FrameStream.h"
#include "Services/MacWord.h"
#include "Services/SocketFailure.h"

#include <QString>
#include <QWebSocketProtocol>

#include <memory>
#include <optional>

namespace Zadizo {

class HostSocket;

// One host socket, made by LineupSocketService::connect. When the last connection object and frame stream of
// the socket are gone, the socket closes with 1001.
class LineupConnection
{
public:
    explicit LineupConnection(std::shared_ptr<HostSocket> socket);

    // A new stream over this socket on every call.
    FrameStream frames() const;
    // Sends the text unchanged as one text message; fails when the socket is not open or the send fails.
    Task<Result<Done, SocketFailure>> send(QString raw) const;
    Task<Result<Done, SocketFailure>> sendHeartbeat(bool stage, std::optional<MacWord> mac) const;
    // Ends every pending frame wait at once with a closed failure, then closes the socket.
    void close(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeGoingAway,
               const QString& reason = {}) const;

    // The heartbeat text, written out piece by piece so that its bytes never depend on an encoder.
    static QString heartbeat(bool stage, std::optional<MacWord> mac);

private:
    std::shared_ptr<HostSocket> m_socket;
};

} // namespace Zadizo
