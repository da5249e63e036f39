#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Zadizo {

struct CancelState;

// Unregisters its callback when destroyed.
class CancelRegistration
{
public:
    CancelRegistration() = default;
    CancelRegistration(std::weak_ptr<CancelState> state, std::uint64_t id);
    CancelRegistration(CancelRegistration&& other) noexcept;
    CancelRegistration& operator=(CancelRegistration&& other) noexcept;
    ~CancelRegistration();
    void reset();

private:
    std::weak_ptr<CancelState> m_state;
    std::uint64_t m_id = 0;
};

// The reading side of a cancellation: a default token is never cancelled.
class CancelToken
{
public:
    CancelToken() = default;
    explicit CancelToken(std::shared_ptr<CancelState> state) : m_state(std::move(state)) {}

    bool isCancelled() const;
    // Calls callback once when cancelled (at once if already cancelled). Callbacks run synchronously inside
    // cancel(), so they should only post work or flip flags.
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> callback) const;

private:
    std::shared_ptr<CancelState> m_state;
};

class CancelSource
{
public:
    CancelSource();
    CancelToken token() const { return CancelToken(m_state); }
    void cancel() const;
    bool isCancelled() const;

private:
    std::shared_ptr<CancelState> m_state;
};

} // namespace Zadizo
