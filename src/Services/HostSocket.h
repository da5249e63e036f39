#pragma once

#include "Core/Clock.h"
#include "Services/HostFrame.h"
#include "Services/SocketFailure.h"

#include <QNetworkRequest>
#include <QString>
#include <QWebSocketProtocol>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QWebSocket;

namespace Zadizo {

// One WebSocket and what has arrived on it, shared by the connection and its frame streams. When the last of
// them lets go, the socket is closed with 1001.
class HostSocket : public std::enable_shared_from_this<HostSocket>
{
public:
    using Outcome = Result<HostFrame, SocketFailure>;
    // Hands over one outcome; called at most once.
    using Receiver = std::function<void(Outcome)>;

    static std::shared_ptr<HostSocket> open(const QNetworkRequest& request, Clock& clock,
                                            std::chrono::milliseconds openTimeout);
    ~HostSocket();
    HostSocket(const HostSocket&) = delete;
    HostSocket& operator=(const HostSocket&) = delete;

    // The next frame if one is waiting, or the end if the socket has ended and nothing is left.
    std::optional<Outcome> take();
    // Waits for the next frame or the end; the id withdraws the wait.
    quint64 wait(Receiver receiver);
    void withdraw(quint64 id);

    Result<Done, SocketFailure> send(const QString& text);
    // Ends every wait at once; the closing handshake goes on in the background.
    void close(QWebSocketProtocol::CloseCode code, const QString& reason);

private:
    HostSocket(Clock& clock);
    void onText(const QString& text);
    void end(SocketFailure failure);
    void deliver();

    Clock& m_clock;
    QWebSocket* m_socket = nullptr;
    Clock::TimerId m_openTimer = 0;
    bool m_opened = false;
    std::deque<HostFrame> m_frames;
    std::optional<SocketFailure> m_end;
    std::deque<std::pair<quint64, Receiver>> m_waits;
    quint64 m_nextWait = 1;
};

} // namespace Zadizo
