#pragma once

#include "MainQueue.h"

#include <coroutine>
#include <optional>
#include <utility>

namespace Zadizo {

// A value that is given once and awaited by one coroutine: co_await returns at once when the value is
// there, else on a later turn after it was given. Later values are dropped. Main thread only.
template<class T> class OneShot
{
public:
    OneShot() = default;
    OneShot(const OneShot&) = delete;
    OneShot& operator=(const OneShot&) = delete;

    bool isSet() const { return m_value.has_value(); }

    void set(T value)
    {
        if (m_value)
            return;
        m_value = std::move(value);
        if (m_waiter)
            MainQueue::post([waiter = std::exchange(m_waiter, {})] { waiter.resume(); });
    }

    struct Awaiter
    {
        OneShot& shot;
        bool await_ready() const noexcept { return shot.m_value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { shot.m_waiter = waiter; }
        T await_resume() { return *shot.m_value; }
    };
    Awaiter operator co_await() { return Awaiter{*this}; }

private:
    std::optional<T> m_value;
    std::coroutine_handle<> m_waiter;
};

} // namespace Zadizo
