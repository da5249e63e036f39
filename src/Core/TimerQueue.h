#pragma once

#include "Core/Clock.h"

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zadizo {

// One-shot timers by deadline, an instant on the clock's now(), then by start order: the system clock and
// the test clock keep theirs here, so both fire a deadline that passed while the machine slept the same way.
class TimerQueue
{
public:
    using Instant = Clock::Instant;
    using TimerId = Clock::TimerId;

    TimerId add(Instant deadline, std::function<void()> fire);
    // False when the timer has fired or was removed already.
    bool remove(TimerId id);
    std::optional<Instant> nextDeadline() const;
    // The timers due at now, in firing order.
    std::vector<TimerId> dueAt(Instant now) const;
    // Takes a timer out to fire it; nothing when it is gone.
    std::optional<std::function<void()>> take(TimerId id);
    std::size_t size() const { return m_byDeadline.size(); }

private:
    TimerId m_nextId = 1;
    std::map<std::pair<Instant, TimerId>, std::function<void()>> m_byDeadline;
    std::unordered_map<TimerId, Instant> m_deadlines;
};

} // namespace Zadizo
