#pragma once

#include "Core/Clock.h"
#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/Tracked.h"
#include "LineupChannel.h"
#include "LineupCommands.h"
#include "LineupSocket.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Zadizo {

// The live session with the service: one host socket kept open while signed in, the last lineup snapshot,
// heartbeats, and the host's commands. Main thread only.
class LineupModel final
{
public:
    enum class State { Idle, Connecting, Live, Reconnecting };

    struct Refused
    {
        InviteRefusal refusal;
        friend bool operator==(const Refused&, const Refused&) = default;
    };
    struct Added
    {
        friend bool operator==(const Added&, const Added&) = default;
    };
    struct Failed
    {
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    using InviteOutcome = std::variant<Refused, Added, Failed>;

    using Presenters = decltype(LineupSnapshot::presenters);
    using Requests = decltype(LineupSnapshot::requests);
    using Remotes = decltype(LineupSnapshot::remotes);
    using Events = QList<EventWire>;

    LineupModel(std::shared_ptr<LineupSocket> socket, std::shared_ptr<LineupCommands> api,
                Clock& clock = Clock::system());
    ~LineupModel();
    LineupModel(const LineupModel&) = delete;
    LineupModel& operator=(const LineupModel&) = delete;

    Tracked<State> state{State::Idle};
    Tracked<std::optional<EventWire>> event;
    Tracked<Presenters> presenters;
    Tracked<Requests> requests;
    Tracked<Requests> dismissed;
    Tracked<std::optional<LineupSnapshot::LivePitch>> livePitch;
    Tracked<Remotes> remotes;
    Tracked<Events> events;
    Tracked<Clock::Instant> lastActivity;

    Tracked<std::function<void(const QString&)>, AlwaysNotify> onSignal;
    Tracked<std::function<void(const std::optional<QString>&)>, AlwaysNotify> onLive;
    Tracked<std::function<bool()>, AlwaysNotify> stageConnected;
    Tracked<std::function<std::optional<MacWord>()>, AlwaysNotify> macWord;
    Tracked<std::function<void()>, AlwaysNotify> onShowJoin;

    // The host is presenting their own screen.
    Tracked<bool> youOnStage{false};

    // No event runs.
    bool idle() const;
    // Some phone holds the controls.
    bool handedOver() const;

    // Acts only while idle.
    void start(const QString& bearer);
    // Ends the connection loop and the heartbeat; queued commands and events refreshes still run.
    void stop();
    // One extra heartbeat now on the current connection.
    void reportStage();
    void apply(LineupSnapshot snapshot);

    // Chained: they reach the service one at a time, in call order, with the token held when queued.
    void launchEvent(const QString& name, bool audienceJoining);
    void launchEvent(const QString& id);
    void movePresenter(const QString& id, const std::optional<QString>& before);
    void requeuePresenter(const QString& id);
    void removePresenter(const QString& id);
    void admitRequest(const QString& id);
    void dismissRequest(const QString& id);
    void bringUp(const QString& presenterId);
    void endPitch();
    void removeRemote(const QString& id);
    void extendEvent(qint64 minutes);

    // Unchained: they go out at once, beside the chain.
    void endEvent();
    Task<> endEventAndWait();
    Task<InviteOutcome> addPresenter(QString email);
    Task<std::optional<RemoteInvite>> mintRemoteInvite();
    Task<bool> approveRemote(QString id, QDateTime endsBy);
    void sendSignal(const QString& text);
    void bringUpYou();

private:
    using Command = std::function<Task<bool>(LineupCommands&, const QString& bearer)>;

    Task<> run(QString bearer, CancelToken token);
    TaskHandle startHeartbeat(std::shared_ptr<LineupChannel> connection);
    void handle(HostFrame frame);
    void refreshEvents();
    void act(Command command);
    bool readStage() const;
    std::optional<MacWord> readMacWord() const;

    std::shared_ptr<LineupSocket> m_socket;
    std::shared_ptr<LineupCommands> m_api;
    Clock& m_clock;

    Tracked<std::optional<QString>> m_bearer;
    Tracked<TaskHandle> m_loop;
    Tracked<TaskHandle> m_heartbeat;
    Tracked<std::shared_ptr<LineupChannel>, AlwaysNotify> m_connection;
    Tracked<TaskHandle> m_lastCommand;

    // Events refreshes are numbered; a reply is stored only when no later one was stored and no stop came
    // after its start, so a stale list never reaches the next account.
    quint64 m_refreshesStarted = 0;
    quint64 m_refreshFloor = 0;

    // Set by bringUpYou(): the act live at that call (none when nobody was), whose end it queued. Snapshots
    // the service sent before handling that end still carry this act and leave the host on stage.
    struct ActOnStage
    {
        QString presenterId;
        QString startedAt;
        friend bool operator==(const ActOnStage&, const ActOnStage&) = default;
    };
    std::optional<ActOnStage> m_actEndingForYou;

    LifetimeGuard m_guard;
};

} // namespace Zadizo
