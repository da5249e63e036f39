#pragma once

#include "Services/HostFrame.h"
#include "Services/SocketFailure.h"

#include <coroutine>
#include <memory>
#include <optional>

namespace Zadizo {

class HostSocket;

// The frames of one socket, in arrival order: co_await next() gives the next one, or the failure that ended
// the socket, after which every next() gives that failure again. A stream holds the socket itself and keeps
// it open while it exists, even when the connection it came from is gone.
class FrameStream
{
public:
    using Outcome = Result<HostFrame, SocketFailure>;

    explicit FrameStream(std::shared_ptr<HostSocket> socket);

    class NextAwaiter;
    // Waits until a frame arrives or the socket ends; one wait per stream at a time.
    NextAwaiter next() const;

private:
    std::shared_ptr<HostSocket> m_socket;
};

class FrameStream::NextAwaiter
{
public:
    explicit NextAwaiter(std::shared_ptr<HostSocket> socket);
    // Moved only before it is awaited, as the coroutine machinery hands it over.
    NextAwaiter(NextAwaiter&&) = default;
    ~NextAwaiter();

    bool await_ready();
    void await_suspend(std::coroutine_handle<> waiter);
    Outcome await_resume();

private:
    std::shared_ptr<HostSocket> m_socket;
    std::optional<Outcome> m_outcome;
    quint64 m_wait = 0;
    // Cleared when this awaiter goes, so that a resumption already queued does not touch a gone coroutine.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Zadizo
