#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace Zadizo {

struct TrackingScopeState
{
    std::function<void()> onChange;
    bool fired = false;
};

// Reads made inside read() register their fields; the first later change of any of them calls onChange
// once, before the new value is stored. Destroying the scope disarms it.
class TrackingScope
{
public:
    explicit TrackingScope(std::function<void()> onChange);
    ~TrackingScope();
    TrackingScope(const TrackingScope&) = delete;
    TrackingScope& operator=(const TrackingScope&) = delete;

    template<class F> decltype(auto) read(F&& reader)
    {
        Enter enter(m_state);
        return std::forward<F>(reader)();
    }

    bool fired() const { return m_state->fired; }

    static std::shared_ptr<TrackingScopeState> current();

private:
    struct Enter
    {
        explicit Enter(const std::shared_ptr<TrackingScopeState>& state);
        ~Enter();
        std::shared_ptr<TrackingScopeState> previous;
    };

    std::shared_ptr<TrackingScopeState> m_state;
};

} // namespace Zadizo
