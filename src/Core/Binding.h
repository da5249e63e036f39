#pragma once

#include <functional>
#include <memory>

namespace Zadizo {

// Keeps dependants in step with tracked fields: observe() runs under tracking; the first change of a field it
// read posts one update to a later turn (a burst of changes makes one update), which runs apply() and
// re-arms.
class Binding
{
public:
    enum class Sync { Now, Later };

    // observe() both reads and acts.
    explicit Binding(std::function<void()> body);
    Binding(std::function<void()> observe, std::function<void()> apply, Sync sync);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    int updates() const;

private:
    struct State;
    static void arm(const std::shared_ptr<State>& state);
    std::shared_ptr<State> m_state;
};

} // namespace Zadizo
