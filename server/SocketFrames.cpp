/*
 * Turns JSON objects into compact text frames and prepares sockets for their new owner.
 */
#include "SocketFrames.h"

#include <QJsonDocument>
#include <QWebSocket>

namespace Zadizo {

namespace {
constexpr qint64 kMaxFrameBytes = 256 * 1024;
} // namespace

QString SocketFrames::text(const QJsonObject& frame)
{
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

QString SocketFrames::ice(const QJsonArray& iceServers)
{
    return text(
        {{QStringLiteral("type"), QStringLiteral("ice")}, {QStringLiteral("iceServers"), iceServers}});
}

void SocketFrames::adopt(QWebSocket* socket)
{
    // With no parent, the socket is no longer deleted along with the server object, so the caller
    // must see to its deletion.
    socket->setParent(nullptr);
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
}

} // namespace Zadizo
