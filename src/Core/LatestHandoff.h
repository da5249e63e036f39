#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <functional>
#include <memory>

namespace Zadizo {

// Hands values from one producer thread to the main thread, newest first: at most one value waits; a newer
// one replaces it. Delivery is a queued invocation on the application object, so the producer never touches
// the main queue or anything the main thread owns. Shared by both sides; whichever lets go last frees it.
template<class T> class LatestHandoff : public std::enable_shared_from_this<LatestHandoff<T>>
{
public:
    using Receiver = std::function<void(T)>;

    static std::shared_ptr<LatestHandoff> make() { return std::shared_ptr<LatestHandoff>(new LatestHandoff); }

    ~LatestHandoff() { delete m_pending.exchange(nullptr); }

    LatestHandoff(const LatestHandoff&) = delete;
    LatestHandoff& operator=(const LatestHandoff&) = delete;

    // Any thread. Replaces a value still waiting; only the first of a run of offers posts a delivery.
    void offer(T value)
    {
        if (m_closed.load(std::memory_order_acquire))
            return;
        T* replaced = m_pending.exchange(new T(std::move(value)), std::memory_order_acq_rel);
        if (replaced)
            delete replaced;
        else
            postDelivery();
    }

    // Main thread. Until a receiver is set, the newest value waits; setting one delivers it on a later turn.
    void setReceiver(Receiver receiver)
    {
        m_receiver = std::move(receiver);
        if (m_receiver && m_pending.load(std::memory_order_acquire))
            postDelivery();
    }

    // Main thread. Drops the waiting value; nothing is delivered afterwards, also what was already posted.
    void close()
    {
        m_closed.store(true, std::memory_order_release);
        m_receiver = nullptr;
        delete m_pending.exchange(nullptr, std::memory_order_acq_rel);
    }

    bool isClosed() const { return m_closed.load(std::memory_order_acquire); }

private:
    LatestHandoff() = default;

    void postDelivery()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = this->weak_from_this()] {
                if (auto self = weak.lock())
                    self->deliver();
            },
            Qt::QueuedConnection);
    }

    void deliver()
    {
        if (!m_receiver || isClosed())
            return;
        std::unique_ptr<T> value(m_pending.exchange(nullptr, std::memory_order_acq_rel));
        if (value) {
            // A copy, so a receiver that replaces or clears itself runs to its end.
            Receiver receiver = m_receiver;
            receiver(std::move(*value));
        }
    }

    std::atomic<T*> m_pending{nullptr};
    std::atomic<bool> m_closed{false};
    Receiver m_receiver; // main thread only
};

} // namespace Zadizo
