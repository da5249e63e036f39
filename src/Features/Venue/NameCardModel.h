#pragma once

#include "Core/Clock.h"
#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/Tracked.h"

#include <QString>

#include <chrono>
#include <optional>

namespace Zadizo {

// When the presenter's name card is up: once per act, from the moment that act's picture first plays, for
// a fixed time, and never while the picture is not playing. Main thread only.
class NameCardModel final
{
public:
    explicit NameCardModel(Clock::Duration duration, Clock& clock = Clock::system());
    ~NameCardModel();
    NameCardModel(const NameCardModel&) = delete;
    NameCardModel& operator=(const NameCardModel&) = delete;

    // The name on show; absent while no card is up.
    Tracked<std::optional<QString>> name;

    // act: what identifies the act on stage, absent with nobody live; name: the live presenter's, absent when
    // they have none; playing: their picture is painting.
    void sync(const std::optional<QString>& act, const std::optional<QString>& name, bool playing);

    Clock::Duration duration() const { return m_duration; }
    // The act whose card was last put up.
    const std::optional<QString>& shownFor() const { return m_shownFor; }

private:
    void show(const QString& name);
    void hide();

    Clock::Duration m_duration;
    Clock& m_clock;
    std::optional<QString> m_shownFor;
    TaskHandle m_expiry;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
