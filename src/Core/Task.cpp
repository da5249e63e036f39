/*
 * Ends a task: marks it finished, then posts each waiter's resumption to the main queue in waiting
 * order.
 */
#include "Task.h"

namespace Zadizo::detail {

void finishTask(const std::shared_ptr<TaskState>& state)
{
    state->finished = true;
    auto waiters = std::move(state->waiters);
    state->waiters.clear();
    for (auto waiter : waiters)
        MainQueue::post([waiter] { waiter.resume(); });
}

} // namespace Zadizo::detail
