/*
 * Links fields to the scopes that read them through one current-scope pointer, which Enter sets
 * and restores so that reads can nest. Fields hold scopes weakly, and the shared fired flag limits
 * a scope to one notice across all its fields.
 */
#include "TrackingScope.h"
#include "ObservableField.h"

#include <algorithm>

namespace Zadizo {

namespace {
// Models are confined to the main thread, so one current scope suffices.
std::shared_ptr<TrackingScopeState> g_current;
} // namespace

TrackingScope::TrackingScope(std::function<void()> onChange)
    : m_state(std::make_shared<TrackingScopeState>(TrackingScopeState{std::move(onChange), false}))
{
}

TrackingScope::~TrackingScope()
{
    m_state->fired = true;
    m_state->onChange = nullptr;
}

std::shared_ptr<TrackingScopeState> TrackingScope::current()
{
    return g_current;
}

TrackingScope::Enter::Enter(const std::shared_ptr<TrackingScopeState>& state) : previous(std::move(g_current))
{
    g_current = state;
}

TrackingScope::Enter::~Enter()
{
    g_current = std::move(previous);
}

void ObservableField::noteRead() const
{
    if (!g_current || g_current->fired)
        return;
    // Only the last entry is checked: reads by scopes A, B, A store A twice, and the fired flag
    // stops a second notice.
    if (!m_observers.empty() && m_observers.back().lock() == g_current)
        return;
    if (m_observers.size() >= 8) {
        std::erase_if(m_observers, [](const auto& weak) {
            auto scope = weak.lock();
            return !scope || scope->fired;
        });
    }
    m_observers.push_back(g_current);
}

void ObservableField::noteWillChange()
{
    if (m_observers.empty())
        return;
    // Taken out first, so reads made inside a callback register in a fresh list, not the one being
    // walked.
    auto observers = std::move(m_observers);
    m_observers.clear();
    for (const auto& weak : observers) {
        auto scope = weak.lock();
        if (!scope || scope->fired)
            continue;
        scope->fired = true;
        // The local keeps the callback alive even if it destroys its own scope.
        if (auto notice = std::move(scope->onChange))
            notice();
    }
}

} // namespace Zadizo
