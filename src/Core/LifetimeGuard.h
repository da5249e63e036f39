#pragma once

#include <memory>

namespace Zadizo {

// A member that tells a coroutine, after an await, whether its owner still exists.
class LifetimeGuard
{
public:
    class Watch
    {
    public:
        explicit operator bool() const { return !m_alive.expired(); }

    private:
        friend class LifetimeGuard;
        explicit Watch(std::weak_ptr<const int> alive) : m_alive(std::move(alive)) {}
        std::weak_ptr<const int> m_alive;
    };

    LifetimeGuard() = default;
    LifetimeGuard(const LifetimeGuard&) = delete;
    LifetimeGuard& operator=(const LifetimeGuard&) = delete;

    Watch watch() const { return Watch(m_alive); }

private:
    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
};

} // namespace Zadizo
