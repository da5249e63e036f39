#pragma once

#include "CancelToken.h"
#include "MainQueue.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zadizo {

template<class T = void> using Task = QCoro::Task<T>;

struct TaskState
{
    CancelSource cancel;
    bool started = false;
    bool finished = false;
    bool threw = false;
    std::vector<std::coroutine_handle<>> waiters;
};

// A started task: cancel it, await its end, or compare it with another by identity.
class TaskHandle
{
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> state) : m_state(std::move(state)) {}

    void cancel() const
    {
        if (m_state)
            m_state->cancel.cancel();
    }
    bool isCancelled() const { return m_state && m_state->cancel.isCancelled(); }
    bool isFinished() const { return !m_state || m_state->finished; }
    // True when the task's body threw; the exception itself is swallowed.
    bool threw() const { return m_state && m_state->threw; }
    CancelToken token() const { return m_state ? m_state->cancel.token() : CancelToken(); }
    explicit operator bool() const { return m_state != nullptr; }

    friend bool operator==(const TaskHandle& a, const TaskHandle& b) { return a.m_state == b.m_state; }

    struct Awaiter
    {
        std::shared_ptr<TaskState> state;
        bool await_ready() const noexcept { return !state || state->finished; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    // Awaiting a task waits for its end, whether it finished, threw or was cancelled.
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<TaskState> m_state;
};

namespace detail {

// The root of every spawned task: suspended until the queue starts it, destroys itself at its end.
struct DetachedCoroutine
{
    struct promise_type
    {
        DetachedCoroutine get_return_object()
        {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {}
    };
    std::coroutine_handle<promise_type> handle;
};

void finishTask(const std::shared_ptr<TaskState>& state);

template<class F> DetachedCoroutine runTask(F body, std::shared_ptr<TaskState> state)
{
    state->started = true;
    try {
        if constexpr (std::is_invocable_v<F&, CancelToken>)
            co_await body(state->cancel.token());
        else
            co_await body();
    } catch (...) {
        state->threw = true;
    }
    finishTask(state);
}

} // namespace detail

// Starts body (a coroutine returning Task<>, taking a CancelToken or nothing) on a later turn of the event
// loop. The body and its captures live until it ends; an exception thrown by it ends the task and goes no
// further.
template<class F> TaskHandle spawn(F&& body)
{
    auto state = std::make_shared<TaskState>();
    auto coroutine = detail::runTask(std::decay_t<F>(std::forward<F>(body)), state);
    MainQueue::post([handle = coroutine.handle] { handle.resume(); });
    return TaskHandle(state);
}

} // namespace Zadizo
