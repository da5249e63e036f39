/*
 * Lets a coroutine co_await the frames of a host socket: an outcome that is already there is taken
 * without suspending, otherwise a wait is registered and the coroutine resumes later from the main
 * queue.
 */
#include "Services/FrameStream.h"

#include "Core/MainQueue.h"
#include "Services/HostSocket.h"

namespace Zadizo {

FrameStream::FrameStream(std::shared_ptr<HostSocket> socket) : m_socket(std::move(socket)) {}

FrameStream::NextAwaiter FrameStream::next() const
{
    return NextAwaiter(m_socket);
}

FrameStream::NextAwaiter::NextAwaiter(std::shared_ptr<HostSocket> socket) : m_socket(std::move(socket)) {}

FrameStream::NextAwaiter::~NextAwaiter()
{
    if (m_alive)
        *m_alive = false;
    if (m_wait && m_socket)
        m_socket->withdraw(m_wait);
}

bool FrameStream::NextAwaiter::await_ready()
{
    m_outcome = m_socket->take();
    return m_outcome.has_value();
}

void FrameStream::NextAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    // Resuming by way of the main queue lets HostSocket::deliver() finish its loop before the
    // coroutine runs and perhaps closes or drops the socket.
    m_wait = m_socket->wait([this, waiter, alive = m_alive](Outcome outcome) {
        m_wait = 0;
        m_outcome = std::move(outcome);
        MainQueue::post([waiter, alive] {
            if (*alive)
                waiter.resume();
        });
    });
}

FrameStream::Outcome FrameStream::NextAwaiter::await_resume()
{
    return std::move(*m_outcome);
}

} // namespace Zadizo
