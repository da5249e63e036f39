#pragma once

#include "Core/Clock.h"
#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/Tracked.h"
#include "Features/ControlPanel/PanelState.h"
#include "Features/ControlPanel/TrackedText.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Update/UpdateModel.h"
#include "Services/InviteRefusal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

namespace Zadizo {

class AccessModel;
class AuthModel;
class HandoverModel;
class MyScreenCapture;
class VenueModel;
class VenueStreamModel;

// The floating panel's model: the panel's own state (folds, the search and invite field, the launch form, the
// two-step end, the join code's time on the venue) over the session and venue models it holds, whose
// commands its operations give. Main thread only.
class ControlPanelModel final
{
public:
    // Which screen the panel shows.
    struct UpdateRequired
    {
        UpdateModel::Release release;
        friend bool operator==(const UpdateRequired&, const UpdateRequired&) = default;
    };
    struct SignedOut
    {
        friend bool operator==(SignedOut, SignedOut) = default;
    };
    struct AccessDenied
    {
        friend bool operator==(AccessDenied, AccessDenied) = default;
    };
    struct Connecting
    {
        friend bool operator==(Connecting, Connecting) = default;
    };
    struct Open
    {
        friend bool operator==(Open, Open) = default;
    };
    using Gate = std::variant<UpdateRequired, SignedOut, AccessDenied, Connecting, Open>;

    // The pool's two request folds: at most one is open.
    enum class AskingFold { closed, requests, dismissed };

    struct RefusedInvite
    {
        // As it was sent.
        QString address;
        InviteRefusal reason;
        friend bool operator==(const RefusedInvite&, const RefusedInvite&) = default;
    };

    // The longest event name the service takes, in UTF-16 units (its own count); the launch form's field
    // holds no more.
    static constexpr qsizetype eventNameLimit = 120;
    // Quiet this long with nothing on stage and the panel asks whether the event still goes on.
    static constexpr std::chrono::seconds stillGoingAfter{7200};

    ControlPanelModel(HandoverModel& handover, LineupModel& lineup, VenueModel& venue,
                      MyScreenCapture& capture, VenueStreamModel& stream, AuthModel& auth,
                      AccessModel& access, UpdateModel& update, Clock& clock = Clock::system());
    ~ControlPanelModel();
    ControlPanelModel(const ControlPanelModel&) = delete;
    ControlPanelModel& operator=(const ControlPanelModel&) = delete;

    // Written by the views directly.
    Tracked<bool> quickLaunchOpen{false};
    Tracked<bool> presentedOpen{false};
    Tracked<AskingFold> askingFold{AskingFold::closed};
    Tracked<bool> pastOpen{false};
    // The pool's search and invite field; a change clears inviteRefused.
    TrackedText search;
    // Written by the invitation.
    Tracked<bool> inviting{false};
    // One more for every refused or failed invitation: the field shakes.
    Tracked<qint64> inviteShake{0};
    Tracked<std::optional<RefusedInvite>> inviteRefused;
    // Written by the views directly.
    TrackedText draftName{eventNameLimit};
    Tracked<bool> audienceJoining{false};
    Tracked<bool> launchWarned{false};
    Tracked<bool> endArmed{false};
    // Until when the join code shows on the venue screen, in wall time; absent while it does not.
    Tracked<std::optional<QDateTime>> joinShowingUntil;
    // How long showJoin() shows the code.
    Clock::Duration joinDuration = std::chrono::seconds(30);

    HandoverModel& handover;
    LineupModel& lineup;
    VenueModel& venue;
    MyScreenCapture& capture;
    VenueStreamModel& stream;
    AuthModel& auth;
    AccessModel& access;
    UpdateModel& update;

    // Derived afresh on every read.
    Gate gate() const;
    PanelState state() const;
    bool joinShowing() const;
    QList<Presenter> searchResults() const;
    // The address an invitation would go to.
    std::optional<QString> inviteCandidate() const;
    // Whether to ask the host if the event still goes on; now on the clock's monotonic time.
    bool stillGoing(Clock::Instant now) const;

    void showJoin();
    void hideJoin();
    void launchOrWarn();
    void endEvent();
    void bringUp(const QString& id);
    void bringUpYou();
    void invite();
    void answerInvite(const QString& address, const LineupModel::InviteOutcome& outcome);
    void takeBack();
    void toggle(AskingFold fold);

    // The panel's time: its views time their marquees, shakes and countdowns on it too.
    Clock& clock() const { return m_clock; }

private:
    void launch();

    Clock& m_clock;
    TaskHandle m_joinExpiry;
    // When the host last brought up their own screen: their act's start.
    Tracked<std::optional<QDateTime>> m_youStartedAt;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
