/*
 * Lets a coroutine wait for one emission of a Qt signal. Suspending arms three sources: the
 * signal, the sender's destruction and the token. The first to fire stores its outcome through
 * wake(), cuts both connections and posts the resumption, and await_resume() then hands the
 * outcome over.
 */
#pragma once

#include "CancelToken.h"
#include "MainQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <optional>
#include <tuple>
#include <type_traits>

namespace Zadizo {

// co_await awaitSignal(object, &Class::signal, token): the signal's arguments, or nothing when the token was
// cancelled or the sender destroyed first. Resumes on a later turn of the event loop.
template<class Sender, class... Args> class SignalAwaiter
{
public:
    using Values = std::tuple<std::decay_t<Args>...>;

    SignalAwaiter(Sender* sender, void (Sender::*signal)(Args...), CancelToken token)
        : m_sender(sender), m_signal(signal), m_token(std::move(token))
    {
    }
    // Moved only before it is awaited, as the coroutine machinery hands it over.
    SignalAwaiter(SignalAwaiter&&) = default;
    // The connected lambdas capture this, so they must be cut when a waiting coroutine is
    // destroyed; m_registration removes its own callback.
    ~SignalAwaiter() { disconnect(); }

    // When this is true the coroutine does not suspend, and it gets nullopt because m_values is
    // still empty.
    bool await_ready() const noexcept { return !m_sender || m_token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        m_connection = QObject::connect(m_sender, m_signal, m_sender,
                                        [this](Args... args) { wake(Values(std::forward<Args>(args)...)); });
        m_destroyed = QObject::connect(m_sender, &QObject::destroyed, [this] { wake(std::nullopt); });
        m_registration = m_token.onCancel([this] { wake(std::nullopt); });
    }
    std::optional<Values> await_resume() { return std::move(m_values); }

private:
    void wake(std::optional<Values> values)
    {
        // A cancellation that arrives between the signal and the posted resumption ends here, so
        // the stored arguments stay.
        if (m_woken)
            return;
        m_woken = true;
        m_values = std::move(values);
        disconnect();
        // Posted so that the coroutine never runs inside the sender's emission, its destructor or
        // cancel().
        MainQueue::post([waiter = m_waiter] { waiter.resume(); });
    }
    void disconnect()
    {
        QObject::disconnect(m_connection);
        QObject::disconnect(m_destroyed);
    }

    QPointer<Sender> m_sender;
    void (Sender::*m_signal)(Args...);
    CancelToken m_token;
    CancelRegistration m_registration;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_destroyed;
    std::coroutine_handle<> m_waiter;
    std::optional<Values> m_values;
    bool m_woken = false;
};

// Class is the class that declares the signal, so an inherited one works: a QPushButton with
// &QAbstractButton::clicked gives SignalAwaiter<QAbstractButton, bool>.
template<class Sender, class Class, class... Args>
requires std::is_base_of_v<Class, Sender> SignalAwaiter<Class, Args...>
awaitSignal(Sender* sender, void (Class::*signal)(Args...), CancelToken token = {})
{
    return SignalAwaiter<Class, Args...>(sender, signal, std::move(token));
}

} // namespace Zadizo
