#pragma once

#include "Core/Task.h"

#include <QDeadlineTimer>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

namespace Zadizo::Test {

// Runs the event loop (real network, the main queue) until the task ends; nothing if it does not in time.
template<class T>
std::optional<T> awaitTask(Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto result = std::make_shared<std::optional<T>>();
    spawn(
        [task = std::move(task), result]() mutable -> Task<> { result->emplace(co_await std::move(task)); });
    QDeadlineTimer deadline(timeout);
    while (!*result && !deadline.hasExpired())
        QTest::qWait(1);
    return std::move(*result);
}

// The same for a task without a result: whether it ended in time.
inline bool awaitTask(Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto ended = std::make_shared<bool>(false);
    spawn([task = std::move(task), ended]() mutable -> Task<> {
        co_await std::move(task);
        *ended = true;
    });
    QDeadlineTimer deadline(timeout);
    while (!*ended && !deadline.hasExpired())
        QTest::qWait(1);
    return *ended;
}

} // namespace Zadizo::Test
