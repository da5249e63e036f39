#pragma once

#include <QString>

#include <cassert>
#include <utility>
#include <variant>

namespace Zadizo {

// A failure of some kind, with the platform's own text where there is one.
template<class Kind> struct Failure
{
    Kind kind{};
    QString text;
    friend bool operator==(const Failure&, const Failure&) = default;
};

// Either a value or an error; never throws.
template<class T, class E> class Result
{
public:
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_value(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const
    {
        assert(ok());
        return std::get<0>(m_value);
    }
    T& value()
    {
        assert(ok());
        return std::get<0>(m_value);
    }
    const E& error() const
    {
        assert(!ok());
        return std::get<1>(m_value);
    }
    friend bool operator==(const Result&, const Result&) = default;

private:
    std::variant<T, E> m_value;
};

// For operations that return nothing on success.
struct Done
{
    friend bool operator==(Done, Done) = default;
};

} // namespace Zadizo
