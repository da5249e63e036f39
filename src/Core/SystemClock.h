#pragma once

#include "Clock.h"

#include <QPointer>
#include <QTimer>

#include <map>

namespace Zadizo {

class SystemClock final : public Clock
{
public:
    Instant now() const override;
    QDateTime wallNow() const override;
    TimerId startTimer(Duration delay, std::function<void()> fire) override;
    void stopTimer(TimerId id) override;

private:
    TimerId m_nextId = 1;
    std::map<TimerId, QPointer<QTimer>> m_timers;
};

} // namespace Zadizo
