/*
 * Lets one source tell many listeners to stop. The source and its tokens share ownership of one
 * CancelState, while registrations refer to it weakly and so never prolong it. onCancel() files a
 * callback under a fresh id, and cancel() empties the map.
 */
#include "CancelToken.h"

#include <map>

namespace Zadizo {

struct CancelState
{
    bool cancelled = false;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
};

CancelRegistration::CancelRegistration(std::weak_ptr<CancelState> state, std::uint64_t id)
    : m_state(std::move(state)), m_id(id)
{
}

CancelRegistration::CancelRegistration(CancelRegistration&& other) noexcept
    : m_state(std::move(other.m_state)), m_id(other.m_id)
{
    // Ids start at 1, so 0 marks a registration that has nothing to remove.
    other.m_id = 0;
}

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

CancelRegistration::~CancelRegistration()
{
    reset();
}

void CancelRegistration::reset()
{
    if (auto state = m_state.lock(); state && m_id != 0)
        state->callbacks.erase(m_id);
    m_state.reset();
    m_id = 0;
}

bool CancelToken::isCancelled() const
{
    return m_state && m_state->cancelled;
}

CancelRegistration CancelToken::onCancel(std::function<void()> callback) const
{
    if (!m_state)
        return {};
    if (m_state->cancelled) {
        callback();
        return {};
    }
    auto id = m_state->nextId++;
    m_state->callbacks.emplace(id, std::move(callback));
    return CancelRegistration(m_state, id);
}

CancelSource::CancelSource() : m_state(std::make_shared<CancelState>()) {}

void CancelSource::cancel() const
{
    if (m_state->cancelled)
        return;
    // Set before the callbacks run, so an onCancel() made inside one calls back at once instead of
    // joining the map.
    m_state->cancelled = true;
    // Keeps the state alive if a callback destroys this source.
    auto state = m_state;
    while (!state->callbacks.empty()) {
        // Taken out before the call, so callbacks may reset registrations, their own included.
        // Lowest id goes first: if callback 1 resets 2, only 1 and 3 run.
        auto node = state->callbacks.extract(state->callbacks.begin());
        node.mapped()();
    }
}

bool CancelSource::isCancelled() const
{
    return m_state->cancelled;
}

} // namespace Zadizo
