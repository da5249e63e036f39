/*
 * Wraps a QWebSocket so that what it receives can be taken as a queue of parsed frames followed by
 * one final failure. Socket signals feed onText() or end(); both call deliver(), which pairs
 * queued outcomes with registered waits, first come first served. The first failure is kept in
 * m_end and decides what take(), wait() and send() answer once no frames are left. Frames that
 * arrived before the end are still handed out ahead of it, except after close(), which drops them.
 */
#include "Services/HostSocket.h"

#include <QTimer>
#include <QWebSocket>

namespace Zadizo {

namespace {

// How long a socket that nobody holds any more may take over its closing handshake.
constexpr int kCloseGrace = 5000;

} // namespace

HostSocket::HostSocket(Clock& clock) : m_clock(clock) {}

std::shared_ptr<HostSocket> HostSocket::open(const QNetworkRequest& request, Clock& clock,
                                             std::chrono::milliseconds openTimeout)
{
    std::shared_ptr<HostSocket> self(new HostSocket(clock));
    auto* socket = new QWebSocket();
    self->m_socket = socket;
    // The handlers hold a weak pointer because a shared one would keep this object alive through
    // its own socket, and the destructor that closes the socket would not run.
    const std::weak_ptr<HostSocket> weak = self;
    QObject::connect(socket, &QWebSocket::connected, socket, [weak] {
        if (auto self = weak.lock()) {
            self->m_opened = true;
            self->m_clock.stopTimer(self->m_openTimer);
            self->m_openTimer = 0;
        }
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [weak](const QString& text) {
        if (auto self = weak.lock())
            self->onText(text);
    });
    // Binary messages carry nothing for us: they are not even read.
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                     [weak, socket](QAbstractSocket::SocketError) {
                         if (auto self = weak.lock())
                             self->end({SocketFailureKind::transport, socket->errorString()});
                     });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [weak, socket] {
        if (auto self = weak.lock()) {
            // Qt may report a failed opening only as a disconnection.
            if (!self->m_opened)
                return self->end({SocketFailureKind::transport, socket->errorString()});
            const auto code = socket->closeCode();
            QString text = QStringLiteral("closed with code %1").arg(int(code));
            if (!socket->closeReason().isEmpty())
                text += QStringLiteral(": ") + socket->closeReason();
            self->end({SocketFailureKind::closed, text});
        }
    });
    self->m_openTimer = clock.startTimer(openTimeout, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_openTimer = 0;
        if (self->m_socket->state() == QAbstractSocket::ConnectedState)
            return;
        // The end is recorded before abort(), since the disconnection that follows an abort would
        // otherwise get in first and report transport instead of timedOut.
        self->end({SocketFailureKind::timedOut, QStringLiteral("the socket did not open in time")});
        self->m_socket->abort();
    });
    socket->open(request);
    return self;
}

HostSocket::~HostSocket()
{
    if (m_openTimer)
        m_clock.stopTimer(m_openTimer);
    QWebSocket* socket = m_socket;
    QObject::disconnect(socket, nullptr, socket, nullptr);
    // An unconnected socket has no disconnection to wait for, so it is queued for deletion right
    // here.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // The socket outlives us for its closing handshake, or until the grace runs out.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context object, so the call is dropped if the handshake finishes
    // and the socket is deleted earlier.
    QTimer::singleShot(kCloseGrace, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    else if (socket->state() != QAbstractSocket::ClosingState)
        socket->abort(); // still opening: there is nobody to say goodbye to yet
}

std::optional<HostSocket::Outcome> HostSocket::take()
{
    if (!m_frames.empty()) {
        HostFrame frame = std::move(m_frames.front());
        m_frames.pop_front();
        return Outcome(std::move(frame));
    }
    if (m_end)
        return Outcome(*m_end);
    return std::nullopt;
}

quint64 HostSocket::wait(Receiver receiver)
{
    const quint64 id = m_nextWait++;
    m_waits.emplace_back(id, std::move(receiver));
    deliver();
    return id;
}

void HostSocket::withdraw(quint64 id)
{
    // Ids start at 1, and a wait whose receiver has run is no longer listed, so withdrawing it
    // changes nothing.
    std::erase_if(m_waits, [id](const auto& wait) { return wait.first == id; });
}

Result<Done, SocketFailure> HostSocket::send(const QString& text)
{
    if (m_end)
        return SocketFailure{SocketFailureKind::notOpen, m_end->text};
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return SocketFailure{SocketFailureKind::notOpen, QStringLiteral("the socket is not open")};
    // sendTextMessage() counts UTF-8 bytes, while QString::size() counts UTF-16 units: "é" is 1
    // unit but 2 bytes.
    if (m_socket->sendTextMessage(text) != text.toUtf8().size())
        return SocketFailure{SocketFailureKind::transport, m_socket->errorString()};
    return Done{};
}

void HostSocket::close(QWebSocketProtocol::CloseCode code, const QString& reason)
{
    // Frames not yet taken are dropped: whoever closes has given the connection up.
    m_frames.clear();
    // m_end is set before the socket closes, so the later disconnected signal does not replace
    // this text.
    end({SocketFailureKind::closed, QStringLiteral("closed here with code %1").arg(int(code))});
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(code, reason);
    else
        m_socket->abort();
}

void HostSocket::onText(const QString& text)
{
    if (m_end)
        return;
    if (auto frame = HostFrame::read(text)) {
        m_frames.push_back(std::move(*frame));
        deliver();
    }
}

void HostSocket::end(SocketFailure failure)
{
    if (m_end)
        return;
    if (m_openTimer) {
        m_clock.stopTimer(m_openTimer);
        m_openTimer = 0;
    }
    m_end = std::move(failure);
    deliver();
}

void HostSocket::deliver()
{
    // Each wait takes one outcome: with three waits and one frame the oldest gets the frame and
    // two stay, but once m_end is set and the frames are gone, all that remain are served.
    while (!m_waits.empty()) {
        auto outcome = take();
        if (!outcome)
            return;
        // The entry leaves the deque before the receiver runs, because the receiver may itself
        // call wait() or withdraw().
        Receiver receiver = std::move(m_waits.front().second);
        m_waits.pop_front();
        receiver(std::move(*outcome));
    }
}

} // namespace Zadizo
