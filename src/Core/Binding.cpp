/*
 * Keeps a cycle going: arm() runs observe under a fresh tracking scope, a change posts one update,
 * and that update runs apply and arms again. The scope's callback and the posted work hold the
 * state weakly, so neither keeps a destroyed binding's state alive.
 */
#include "Binding.h"
#include "MainQueue.h"
#include "TrackingScope.h"

#include <optional>

namespace Zadizo {

struct Binding::State
{
    std::function<void()> observe;
    std::function<void()> apply;
    std::optional<TrackingScope> scope;
    bool updatePosted = false;
    int updates = 0;
};

// Without an apply, an update only arms again, which runs body once more under tracking.
Binding::Binding(std::function<void()> body) : Binding(std::move(body), nullptr, Sync::Later) {}

Binding::Binding(std::function<void()> observe, std::function<void()> apply, Sync sync)
    : m_state(std::make_shared<State>())
{
    m_state->observe = std::move(observe);
    m_state->apply = std::move(apply);
    if (sync == Sync::Now && m_state->apply)
        m_state->apply();
    arm(m_state);
}

Binding::~Binding()
{
    m_state->scope.reset();
    m_state->observe = nullptr;
    m_state->apply = nullptr;
}

int Binding::updates() const
{
    return m_state->updates;
}

void Binding::arm(const std::shared_ptr<State>& state)
{
    std::weak_ptr<State> weak = state;
    state->scope.emplace([weak] {
        auto s = weak.lock();
        // The flag stays set until the update runs, so three changes in one turn post once.
        if (!s || s->updatePosted)
            return;
        s->updatePosted = true;
        MainQueue::post([weak] {
            auto s = weak.lock();
            if (!s || !s->observe)
                return;
            s->updatePosted = false;
            ++s->updates;
            if (s->apply)
                s->apply();
            arm(s);
        });
    });
    state->scope->read(state->observe);
}

} // namespace Zadizo
