#pragma once

#include "Core/Clock.h"
#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/Tracked.h"
#include "Features/Handover/HandoverLineup.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace Zadizo {

// The desktop's side of handing the event's controls to a phone: a pairing invitation renewed while no phone
// asks, then declining or approving the phone that asks. Main thread only.
class HandoverModel final
{
public:
    struct Closed
    {
        friend bool operator==(Closed, Closed) = default;
    };
    struct Preparing
    {
        friend bool operator==(Preparing, Preparing) = default;
    };
    struct Scan
    {
        QString url;
        friend bool operator==(const Scan&, const Scan&) = default;
    };
    struct Failed
    {
        friend bool operator==(Failed, Failed) = default;
    };
    using Step = std::variant<Closed, Preparing, Scan, Failed>;

    // How long one invitation stays on show while no phone asks.
    static constexpr std::chrono::seconds refreshEvery{90};

    explicit HandoverModel(std::shared_ptr<HandoverLineup> lineup, Clock& clock = Clock::system());
    ~HandoverModel();
    HandoverModel(const HandoverModel&) = delete;
    HandoverModel& operator=(const HandoverModel&) = delete;

    Tracked<Step> step{Closed{}};
    // Written by the panel's check step.
    Tracked<std::optional<QDateTime>> endsByChoice;
    Tracked<bool> acknowledged{false};
    Tracked<bool> approving{false};
    Tracked<bool> approveFailed{false};

    // Acts only while closed or failed.
    void open();
    void close();
    void decline(const QString& id);
    // Ignored while an approval is in flight.
    void approve(const QString& id, const QDateTime& endsBy);

private:
    void draw();
    void rest();
    Task<> invitation(CancelToken cancel);

    std::shared_ptr<HandoverLineup> m_lineup;
    Clock& m_clock;
    TaskHandle m_redraw;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
