#pragma once

#include "Platform/Desktop/Compositing.h"

namespace Zadizo::Test {

// A desktop whose compositing manager a test starts and stops.
class FakeCompositing : public Compositing
{
    Q_OBJECT

public:
    explicit FakeCompositing(bool active = true) : m_active(active) {}

    bool active() const override { return m_active; }
    void set(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        Q_EMIT changed();
    }

private:
    bool m_active;
};

} // namespace Zadizo::Test
