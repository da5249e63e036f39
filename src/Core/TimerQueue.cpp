/*
 * Keeps timers in a map sorted by deadline and id, with a second map from id to deadline that
 * rebuilds the sorted key. Both maps must hold the same ids, so add() and take() change them
 * together. Ids only grow, so timers with equal deadlines come out in start order.
 */
#include "Core/TimerQueue.h"

namespace Zadizo {

TimerQueue::TimerId TimerQueue::add(Instant deadline, std::function<void()> fire)
{
    const TimerId id = m_nextId++;
    m_byDeadline.emplace(std::pair{deadline, id}, std::move(fire));
    m_deadlines.emplace(id, deadline);
    return id;
}

bool TimerQueue::remove(TimerId id)
{
    return take(id).has_value();
}

std::optional<TimerQueue::Instant> TimerQueue::nextDeadline() const
{
    if (m_byDeadline.empty())
        return std::nullopt;
    return m_byDeadline.begin()->first.first;
}

std::vector<TimerQueue::TimerId> TimerQueue::dueAt(Instant now) const
{
    std::vector<TimerId> due;
    for (auto it = m_byDeadline.begin(); it != m_byDeadline.end() && it->first.first <= now; ++it)
        due.push_back(it->first.second);
    return due;
}

// A callback may remove a timer that dueAt() already listed; the lookup then finds nothing.
std::optional<std::function<void()>> TimerQueue::take(TimerId id)
{
    const auto found = m_deadlines.find(id);
    if (found == m_deadlines.end())
        return std::nullopt;
    auto node = m_byDeadline.extract(std::pair{found->second, id});
    m_deadlines.erase(found);
    return std::move(node.mapped());
}

} // namespace Zadizo
