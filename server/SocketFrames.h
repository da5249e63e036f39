#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QWebSocket;

namespace Zadizo {

// What the host and guest sockets share: the frame text, the ICE frame, and the limits on what they take in.
class SocketFrames
{
public:
    static QString text(const QJsonObject& frame);
    static QString ice(const QJsonArray& iceServers);
    // Takes the socket out of the server's ownership and caps the frames it accepts.
    static void adopt(QWebSocket* socket);
};

} // namespace Zadizo
