/*
 * Speaks the server's end of WebSocket framing on a QTcpSocket taken over along with its upgrade
 * request. Bytes from the socket or from feed() collect in one buffer, from which read() cuts
 * whole frames, recording and announcing each before it answers pings and closes. Everything sent
 * goes through sendFrame(), which does nothing once the connection is gone. The wait functions
 * poll while running the event loop, so socket signals still arrive.
 */
#include "ScriptedSocket.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QtEndian>

namespace Zadizo::Test {

std::optional<quint16> ScriptedFrame::closeCode() const
{
    // The code is the first two payload bytes in network order: 0x03 0xE8 gives 1000. A close
    // frame may also be empty, which yields nothing.
    if (opcode != Close || payload.size() < 2)
        return std::nullopt;
    return qFromBigEndian<quint16>(payload.constData());
}

QByteArray ScriptedFrame::closeReason() const
{
    return opcode == Close ? payload.mid(2) : QByteArray();
}

ScriptedSocket::ScriptedSocket(QTcpSocket* socket, ScriptedRequest handshake, QObject* parent)
    : QObject(parent), m_socket(socket), m_handshake(std::move(handshake))
{
    // Ties the socket's life to this object; m_socket is a QPointer, so it turns null if the
    // socket is destroyed first.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &ScriptedSocket::read);
    connect(socket, &QTcpSocket::disconnected, this, &ScriptedSocket::disconnected);
}

QList<QByteArray> ScriptedSocket::texts() const
{
    QList<QByteArray> texts;
    for (const auto& frame : m_frames)
        if (frame.opcode == ScriptedFrame::Text)
            texts.append(frame.payload);
    return texts;
}

bool ScriptedSocket::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ScriptedSocket::sendText(const QByteArray& text)
{
    sendFrame(ScriptedFrame::Text, text);
}

void ScriptedSocket::sendBinary(const QByteArray& data)
{
    sendFrame(ScriptedFrame::Binary, data);
}

void ScriptedSocket::sendFrame(quint8 opcode, const QByteArray& payload, bool fin)
{
    if (!isConnected())
        return;
    QByteArray out;
    out.append(char((fin ? 0x80 : 0x00) | (opcode & 0x0F)));
    // Sizes up to 125 fit in the second byte; 126 or 127 there announces a 16-bit or 64-bit
    // length. A final text frame of 300 bytes starts 0x81 0x7E 0x01 0x2C. The mask bit stays
    // clear, as server frames go unmasked.
    const auto size = quint64(payload.size());
    if (size < 126) {
        out.append(char(size));
    } else if (size <= 0xFFFF) {
        out.append(char(126));
        char length[2];
        qToBigEndian<quint16>(quint16(size), length);
        out.append(length, 2);
    } else {
        out.append(char(127));
        char length[8];
        qToBigEndian<quint64>(size, length);
        out.append(length, 8);
    }
    out.append(payload);
    m_socket->write(out);
}

void ScriptedSocket::close(quint16 code, const QByteArray& reason)
{
    char bytes[2];
    qToBigEndian<quint16>(code, bytes);
    sendFrame(ScriptedFrame::Close, QByteArray(bytes, 2) + reason);
    // Makes read() take the client's close frame as the reply to this one instead of echoing it.
    m_closeSent = true;
}

void ScriptedSocket::abort()
{
    if (m_socket)
        m_socket->abort();
}

bool ScriptedSocket::waitForFrames(qsizetype count, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (m_frames.size() < count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

bool ScriptedSocket::waitForDisconnected(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (isConnected()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

void ScriptedSocket::feed(const QByteArray& bytes)
{
    m_buffer += bytes;
    read();
}

void ScriptedSocket::read()
{
    if (m_socket)
        m_buffer += m_socket->readAll();
    for (;;) {
        if (m_buffer.size() < 2)
            return;
        const auto* data = reinterpret_cast<const uchar*>(m_buffer.constData());
        ScriptedFrame frame;
        frame.fin = data[0] & 0x80;
        frame.opcode = data[0] & 0x0F;
        frame.masked = data[1] & 0x80;
        quint64 length = data[1] & 0x7F;
        qsizetype offset = 2;
        if (length == 126) {
            if (m_buffer.size() < 4)
                return;
            length = qFromBigEndian<quint16>(data + 2);
            offset = 4;
        } else if (length == 127) {
            if (m_buffer.size() < 10)
                return;
            length = qFromBigEndian<quint64>(data + 2);
            offset = 10;
        }
        const qsizetype maskSize = frame.masked ? 4 : 0;
        // An incomplete frame stays in the buffer, and parsing restarts at its header when more
        // bytes come.
        if (quint64(m_buffer.size()) < quint64(offset + maskSize) + length)
            return;
        frame.payload = m_buffer.mid(offset + maskSize, qsizetype(length));
        // The key is read through data, which points into m_buffer, so unmasking must come before
        // the remove below.
        if (frame.masked)
            for (qsizetype i = 0; i < frame.payload.size(); ++i)
                frame.payload[i] = char(frame.payload[i] ^ data[offset + (i % 4)]);
        m_buffer.remove(0, offset + maskSize + qsizetype(length));
        m_frames.append(frame);
        Q_EMIT frameReceived();

        if (frame.opcode == ScriptedFrame::Ping) {
            sendFrame(ScriptedFrame::Pong, frame.payload);
        } else if (frame.opcode == ScriptedFrame::Close) {
            if (!m_closeSent) {
                sendFrame(ScriptedFrame::Close, frame.payload.left(2));
                m_closeSent = true;
            }
            // Pending writes are flushed before the connection closes, so the echo still goes out;
            // abort() would discard it.
            if (m_socket)
                m_socket->disconnectFromHost();
            return;
        }
    }
}

} // namespace Zadizo::Test
