#pragma once

#include "ObservableField.h"

#include <concepts>
#include <type_traits>
#include <utility>

namespace Zadizo {

// Equality policy for fields whose values have no meaningful equality (a connection, a callback):
// every assignment notifies.
struct AlwaysNotify
{
};

// A model field whose reads are tracked and whose changes notify tracking scopes.
// Assigning a value equal to the stored one stores it silently; records compare with their operator==,
// lists element by element in order, optionals both-absent or both-present-and-equal.
template<class T, class Policy = void> class Tracked : public ObservableField
{
public:
    static constexpr bool alwaysNotifies =
        std::is_same_v<Policy, AlwaysNotify> || !std::equality_comparable<T>;

    Tracked() = default;
    explicit Tracked(T initial) : m_value(std::move(initial)) {}

    const T& operator()() const { return get(); }
    const T& get() const
    {
        noteRead();
        return m_value;
    }
    // Reads without registering with the current tracking scope.
    const T& peek() const { return m_value; }

    Tracked& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    void set(T value)
    {
        if constexpr (!alwaysNotifies) {
            if (m_value == value) {
                m_value = std::move(value);
                return;
            }
        }
        noteWillChange();
        m_value = std::move(value);
    }

    // Edits a copy and stores it through the setter, so an edit that changes nothing stays silent.
    template<class F> void modify(F&& edit)
    {
        T copy = m_value;
        std::forward<F>(edit)(copy);
        set(std::move(copy));
    }

private:
    T m_value{};
};

} // namespace Zadizo
