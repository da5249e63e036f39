/*
 * Keeps the host's picture of the event in step with the service. start() runs a loop that
 * connects, reads frames and reconnects after a pause; each snapshot replaces the tracked fields
 * in apply(). Most commands go out through act(), one after another, and their effect is seen when
 * a later snapshot arrives rather than in their replies. Tasks that use the model after a wait
 * check the lifetime guard first, while the others work on copies. stop() ends the session and
 * empties the fields, after which start() may be called again.
 */
#include "LineupModel.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace Zadizo {

using namespace std::chrono_literals;

namespace {

constexpr auto HeartbeatPeriod = 30s;

// Pauses double up to a ceiling: run() passes 1, 2, 3 and then 4 or more, giving 2, 4, 8 and 10
// seconds. The test for 4 comes before the shift, so a long outage cannot shift out of range.
Clock::Duration backoff(int attempt)
{
    return std::chrono::seconds(attempt >= 4 ? 10 : std::min(1 << attempt, 10));
}

std::optional<QString> liveId(const std::optional<LineupSnapshot::LivePitch>& live)
{
    return live ? std::optional<QString>(live->presenterId) : std::nullopt;
}

std::optional<QString> launchedAt(const std::optional<EventWire>& event)
{
    return event ? event->launchedAt : std::nullopt;
}

} // namespace

// The default callbacks report no stage and no word, so heartbeats can be sent before the owner
// sets its own.
LineupModel::LineupModel(std::shared_ptr<LineupSocket> socket, std::shared_ptr<LineupCommands> api,
                         Clock& clock)
    : lastActivity(clock.now()), stageConnected([] { return false; }),
      macWord([] { return std::optional<MacWord>(); }), m_socket(std::move(socket)), m_api(std::move(api)),
      m_clock(clock)
{
}

LineupModel::~LineupModel()
{
    // Tasks still suspended see the guard gone and end without touching us.
    m_loop.peek().cancel();
    m_heartbeat.peek().cancel();
    // Closing wakes a loop that is waiting in nextFrame().
    if (const auto& connection = m_connection.peek())
        connection->close();
}

bool LineupModel::idle() const
{
    return !event.get().has_value();
}

// Phones that are still asking do not count, only approved ones.
bool LineupModel::handedOver() const
{
    const auto& phones = remotes.get();
    return std::any_of(phones.begin(), phones.end(), [](const LineupSnapshot::Remote& remote) {
        return remote.status == LineupSnapshot::Remote::Status::approved;
    });
}

void LineupModel::start(const QString& bearer)
{
    // A second start is ignored, even with another bearer, until stop() has set the state back to
    // Idle.
    if (state.peek() != State::Idle)
        return;
    m_bearer = bearer;
    state = State::Connecting;
    m_loop = spawn([this, bearer](CancelToken token) { return run(bearer, std::move(token)); });
}

void LineupModel::stop()
{
    if (const auto& loop = m_loop.peek()) {
        loop.cancel();
        m_loop = TaskHandle();
    }
    if (const auto& heartbeat = m_heartbeat.peek()) {
        heartbeat.cancel();
        m_heartbeat = TaskHandle();
    }
    if (const auto& connection = m_connection.peek()) {
        connection->close();
        m_connection = nullptr;
    }
    m_bearer = std::nullopt;
    state = State::Idle;
    event = std::nullopt;
    presenters = Presenters();
    requests = Requests();
    dismissed = Requests();
    remotes = Remotes();
    // Listeners hear that the stage is empty only if someone was live.
    if (livePitch.peek()) {
        if (const auto callback = onLive.peek())
            callback(std::nullopt);
    }
    livePitch = std::nullopt;
    events = Events();
    // Raising the floor to the last number given out drops the replies still on their way: with
    // three refreshes started, reply 3 fails the test against floor 3 and cannot fill the list of
    // a stopped session.
    m_refreshFloor = m_refreshesStarted;
    youOnStage = false;
    m_actEndingForYou.reset();
    if (m_lastCommand.peek())
        m_lastCommand = TaskHandle();
}

// The outer loop makes one connection per round and the inner one reads its frames until the
// socket ends or the session is stopped. After each wait the guard is checked before any member is
// used.
Task<> LineupModel::run(QString bearer, CancelToken token)
{
    if (token.isCancelled())
        co_return;
    const auto alive = m_guard.watch();
    int attempt = 0;
    for (;;) {
        const auto connection = m_socket->connect(bearer);
        m_connection = connection;
        TaskHandle beat; // the heartbeat this loop started on this connection, the only one it may end
        for (;;) {
            auto frame = co_await connection->nextFrame();
            if (!alive)
                co_return;
            if (!frame || token.isCancelled())
                break;
            state = State::Live;
            const bool snapshot = std::holds_alternative<LineupSnapshot>(frame->value);
            handle(std::move(*frame));
            // A callback run by handle() may have destroyed the model or stopped the session,
            // hence this check and the token's below.
            if (!alive)
                co_return;
            // The heartbeat waits for the connection's first snapshot; a signal alone makes the
            // state Live but starts no beat.
            if (snapshot && !m_heartbeat.peek() && !token.isCancelled()) {
                beat = startHeartbeat(connection);
                m_heartbeat = beat;
            }
            // Any frame proves the connection worked, so the next outage starts again from the
            // shortest pause.
            attempt = 0;
        }
        connection->close();
        if (beat) {
            beat.cancel();
            // After a stop() and a new start() the member may hold the new loop's heartbeat, which
            // this older loop must leave alone.
            if (m_heartbeat.peek() == beat)
                m_heartbeat = TaskHandle();
        }
        if (token.isCancelled())
            co_return;
        ++attempt;
        state = State::Reconnecting;
        co_await m_clock.sleep(backoff(attempt), token);
        if (!alive || token.isCancelled())
            co_return;
    }
}

void LineupModel::handle(HostFrame frame)
{
    if (auto* snapshot = std::get_if<LineupSnapshot>(&frame.value)) {
        apply(std::move(*snapshot));
    } else if (auto* signal = std::get_if<HostFrame::Signal>(&frame.value)) {
        // A copy, so a callback that replaces itself is not destroyed while it runs.
        if (const auto callback = onSignal.peek())
            callback(signal->text);
    } else if (const auto callback = onShowJoin.peek()) {
        callback();
    }
}

// Sends the first beat at once and the next ones 30 seconds after the previous send has finished.
// A failed send does not end it; the loop that started it cancels it when the connection ends.
TaskHandle LineupModel::startHeartbeat(std::shared_ptr<LineupChannel> connection)
{
    return spawn([this, connection, alive = m_guard.watch()](CancelToken token) -> Task<> {
        while (alive && !token.isCancelled()) {
            co_await connection->sendHeartbeat(readStage(), readMacWord());
            if (!alive || token.isCancelled())
                co_return;
            co_await m_clock.sleep(HeartbeatPeriod, token);
        }
    });
}

// An unset callback counts as no stage.
bool LineupModel::readStage() const
{
    const auto& callback = stageConnected.peek();
    return callback && callback();
}

std::optional<MacWord> LineupModel::readMacWord() const
{
    const auto& callback = macWord.peek();
    return callback ? callback() : std::nullopt;
}

// Sends an extra beat outside the regular period, so a change need not wait up to 30 seconds. The
// task holds the connection and the values already read, not the model.
void LineupModel::reportStage()
{
    auto connection = m_connection.peek();
    const bool stage = readStage();
    auto mac = readMacWord();
    if (!connection)
        return;
    spawn([connection, stage, mac]() -> Task<> { co_await connection->sendHeartbeat(stage, mac); });
}

void LineupModel::apply(LineupSnapshot snapshot)
{
    // The comparisons come first because the assignments below overwrite the old values and empty
    // the snapshot. New requests or phones alone do not count as activity.
    if (snapshot.presenters != presenters.peek() || snapshot.live != livePitch.peek())
        lastActivity = m_clock.now();
    const bool noEventBefore = !event.peek();
    const auto liveIdBefore = liveId(livePitch.peek());
    // True when a launched event first appears or its launch time changes, but not when the event
    // goes away.
    const bool launchChanged = snapshot.event && launchedAt(snapshot.event) != launchedAt(event.peek());
    const bool hasEvent = snapshot.event.has_value();
    const bool hasLive = snapshot.live.has_value();
    const auto liveIdNow = liveId(snapshot.live);
    // Both the presenter and the start time must match, so the same presenter brought up again
    // counts as a new act.
    const bool actEndingForYou =
        hasLive && m_actEndingForYou == ActOnStage{snapshot.live->presenterId, snapshot.live->startedAt};

    event = std::move(snapshot.event);
    presenters = std::move(snapshot.presenters);
    requests = std::move(snapshot.requests);
    dismissed = std::move(snapshot.dismissed);
    remotes = std::move(snapshot.remotes);
    livePitch = std::move(snapshot.live);

    if (launchChanged)
        reportStage();
    // Listeners are told about a change of presenter, not about a new act by the same one.
    if (liveIdNow != liveIdBefore) {
        if (const auto callback = onLive.peek())
            callback(liveIdNow);
    }
    // Another act takes the stage from you. If p1 is being ended for you, snapshots that still
    // show p1, or no one, leave you on stage; one that shows p2 does not.
    if (hasLive && !actEndingForYou) {
        youOnStage = false;
        m_actEndingForYou.reset();
    }
    // The list is fetched when an event has just ended or while the list is empty. The bearer is
    // checked here because refreshEvents() needs one and a callback above may have stopped the
    // session.
    if (!hasEvent && (!noEventBefore || events.peek().isEmpty()) && m_bearer.peek())
        refreshEvents();
}

void LineupModel::refreshEvents()
{
    const quint64 number = ++m_refreshesStarted;
    spawn([this, api = m_api, bearer = *m_bearer.peek(), number, alive = m_guard.watch()]() -> Task<> {
        auto reply = co_await api->listEvents(bearer);
        // Replies may overtake each other: once reply 2 has set the floor to 2, a late reply 1 is
        // dropped. A failed reply leaves both the list and the floor as they were.
        if (!alive || !reply || number <= m_refreshFloor)
            co_return;
        m_refreshFloor = number;
        events = std::move(*reply);
    });
}

// Chains commands so that the service gets them in the order they were called. Each waits for the
// previous one to finish, whether or not it was taken, and uses the bearer of the moment it was
// called. Without a session the command is dropped.
void LineupModel::act(Command command)
{
    const auto& bearer = m_bearer.peek();
    if (!bearer)
        return;
    m_lastCommand = spawn([previous = m_lastCommand.peek(), api = m_api, token = *bearer,
                           command = std::move(command)]() -> Task<> {
        if (previous)
            co_await previous;
        co_await command(*api, token);
    });
}

void LineupModel::launchEvent(const QString& name, bool audienceJoining)
{
    act([name, audienceJoining](LineupCommands& api, const QString& bearer) {
        return api.launchEvent(name, audienceJoining, bearer);
    });
}

void LineupModel::launchEvent(const QString& id)
{
    act([id](LineupCommands& api, const QString& bearer) { return api.launchEvent(id, bearer); });
}

void LineupModel::movePresenter(const QString& id, const std::optional<QString>& before)
{
    act([id, before](LineupCommands& api, const QString& bearer) {
        return api.movePresenter(id, before, bearer);
    });
}

void LineupModel::requeuePresenter(const QString& id)
{
    act([id](LineupCommands& api, const QString& bearer) { return api.requeuePresenter(id, bearer); });
}

void LineupModel::removePresenter(const QString& id)
{
    act([id](LineupCommands& api, const QString& bearer) { return api.removePresenter(id, bearer); });
}

void LineupModel::admitRequest(const QString& id)
{
    act([id](LineupCommands& api, const QString& bearer) { return api.admitRequest(id, bearer); });
}

void LineupModel::dismissRequest(const QString& id)
{
    act([id](LineupCommands& api, const QString& bearer) { return api.dismissRequest(id, bearer); });
}

void LineupModel::bringUp(const QString& presenterId)
{
    act([presenterId](LineupCommands& api, const QString& bearer) {
        return api.bringUp(presenterId, bearer);
    });
}

void LineupModel::endPitch()
{
    act([](LineupCommands& api, const QString& bearer) { return api.endPitch(bearer); });
}

void LineupModel::removeRemote(const QString& id)
{
    act([id](LineupCommands& api, const QString& bearer) { return api.removeRemote(id, bearer); });
}

void LineupModel::extendEvent(qint64 minutes)
{
    act([minutes](LineupCommands& api, const QString& bearer) { return api.extendEvent(minutes, bearer); });
}

// Goes out at once instead of queueing behind earlier commands. The event stays in the model until
// a snapshot comes without it.
void LineupModel::endEvent()
{
    youOnStage = false;
    m_actEndingForYou.reset();
    if (const auto& bearer = m_bearer.peek())
        spawn([api = m_api, token = *bearer]() -> Task<> { co_await api->endEvent(token); });
}

Task<> LineupModel::endEventAndWait()
{
    const auto bearer = m_bearer.peek();
    if (!bearer)
        co_return;
    youOnStage = false;
    // The copies of the API and the bearer let the call finish without using the model again.
    const auto api = m_api;
    co_await api->endEvent(*bearer);
}

Task<LineupModel::InviteOutcome> LineupModel::addPresenter(QString email)
{
    const auto bearer = m_bearer.peek();
    if (!bearer)
        co_return Failed{};
    const auto api = m_api;
    const auto reply = co_await api->addPresenter(email, *bearer);
    if (reply)
        co_return Added{};
    // An error without a refusal falls through to Failed, the same answer as having no session.
    if (const auto& refusal = reply.error())
        co_return Refused{*refusal};
    co_return Failed{};
}

Task<std::optional<RemoteInvite>> LineupModel::mintRemoteInvite()
{
    const auto bearer = m_bearer.peek();
    if (!bearer)
        co_return std::nullopt;
    const auto api = m_api;
    co_return co_await api->mintRemoteInvite(*bearer);
}

// Not queued through act(), as the caller waits for the answer; it may therefore reach the service
// before a removal queued earlier.
Task<bool> LineupModel::approveRemote(QString id, QDateTime endsBy)
{
    const auto bearer = m_bearer.peek();
    if (!bearer)
        co_return false;
    const auto api = m_api;
    co_return co_await api->approveRemote(id, endsBy, *bearer);
}

void LineupModel::sendSignal(const QString& text)
{
    auto connection = m_connection.peek();
    if (!connection)
        return;
    spawn([connection, text]() -> Task<> { co_await connection->send(text); });
}

void LineupModel::bringUpYou()
{
    m_actEndingForYou.reset();
    if (const auto& live = livePitch.peek()) {
        // The act is noted before its end is requested, so that apply() can recognise snapshots
        // sent before the service has ended it.
        m_actEndingForYou = ActOnStage{live->presenterId, live->startedAt};
        endPitch();
    }
    // Set at once, without waiting for the service to confirm that the previous act is over.
    youOnStage = true;
}

} // namespace Zadizo
