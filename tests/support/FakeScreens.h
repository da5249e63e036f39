#pragma once

#include "Platform/Desktop/Screens.h"

namespace Zadizo::Test {

// Screens a test sets; each change is announced as the desktop would.
class FakeScreens : public Screens
{
    Q_OBJECT

public:
    explicit FakeScreens(QList<ScreenInfo> screens = {}, QString primary = {})
        : m_screens(std::move(screens)), m_primary(std::move(primary))
    {
    }

    QList<ScreenInfo> list() const override { return m_screens; }
    QString primary() const override { return m_primary; }

    void set(QList<ScreenInfo> screens, QString primary)
    {
        m_screens = std::move(screens);
        m_primary = std::move(primary);
        Q_EMIT changed();
    }

private:
    QList<ScreenInfo> m_screens;
    QString m_primary;
};

} // namespace Zadizo::Test
