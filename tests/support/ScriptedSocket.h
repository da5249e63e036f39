#pragma once

#include "ScriptedServer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <chrono>
#include <optional>

namespace Zadizo::Test {

// One frame as the client sent it, unmasked.
struct ScriptedFrame
{
    enum Opcode : quint8 {
        Continuation = 0x0,
        Text = 0x1,
        Binary = 0x2,
        Close = 0x8,
        Ping = 0x9,
        Pong = 0xA,
    };
    quint8 opcode = 0;
    bool fin = true;
    bool masked = false;
    QByteArray payload;

    // For a close frame: its code, if it carries one, and its reason.
    std::optional<quint16> closeCode() const;
    QByteArray closeReason() const;
};

// The server's side of one upgraded connection. Pings are answered; a client's close is echoed and the
// connection ends, as the protocol asks.
class ScriptedSocket : public QObject
{
    Q_OBJECT

public:
    ScriptedSocket(QTcpSocket* socket, ScriptedRequest handshake, QObject* parent);

    // The upgrade request, its header lines exactly as received.
    const ScriptedRequest& handshake() const { return m_handshake; }
    const QList<ScriptedFrame>& frames() const { return m_frames; }
    // Payloads of the text frames received, in order.
    QList<QByteArray> texts() const;
    bool isConnected() const;

    void sendText(const QByteArray& text);
    void sendBinary(const QByteArray& data);
    void sendFrame(quint8 opcode, const QByteArray& payload, bool fin = true);
    // Starts the closing handshake with a code and reason.
    void close(quint16 code, const QByteArray& reason = {});
    // Drops the TCP connection without a closing handshake.
    void abort();

    bool waitForFrames(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool waitForDisconnected(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Frames the client sent in the same packet as its handshake.
    void feed(const QByteArray& bytes);

Q_SIGNALS:
    void frameReceived();
    void disconnected();

private:
    void read();

    QPointer<QTcpSocket> m_socket;
    ScriptedRequest m_handshake;
    QByteArray m_buffer;
    QList<ScriptedFrame> m_frames;
    bool m_closeSent = false;
};

} // namespace Zadizo::Test
