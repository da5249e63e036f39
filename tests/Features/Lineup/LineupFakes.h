/*
 * Provides a socket and a command service whose every answer is under the test's control.
 * FakeSocket makes a new FakeChannel for each connect and keeps them all, while FakeCommands logs
 * each command and answers it through a Pending. Pending and FakeChannel wake a suspended
 * coroutine by posting its resume to MainQueue, so a test has to settle the queue before it looks
 * at the outcome. Channels and socket hold a reference to one TestClock, which must outlive them.
 */
#pragma once

#include "Core/MainQueue.h"
#include "Features/Lineup/LineupCommands.h"
#include "Features/Lineup/LineupSocket.h"
#include "TestClock.h"

#include <QStringList>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace Zadizo::Test {

// A reply the test hands over when it chooses.
template<class T> class Pending
{
public:
    void resolve(T value)
    {
        // The first value stays and later ones are ignored, which lets releaseAll() go over
        // replies a test has already answered.
        if (m_value)
            return;
        m_value = std::move(value);
        // The handle is taken out before the post, so one wait is resumed once. Posting also keeps
        // the waiter from running inside the caller of resolve().
        if (auto waiter = std::exchange(m_waiter, {}))
            MainQueue::post([waiter] { waiter.resume(); });
    }
    bool resolved() const { return m_value.has_value(); }

    struct Awaiter
    {
        // The Pending must outlive the wait; FakeCommands ensures this with a shared_ptr held in
        // the waiting coroutine.
        Pending* pending;
        bool await_ready() const noexcept { return pending->m_value.has_value(); }
        // There is room for one waiter, so a Pending must not be awaited by two coroutines at a
        // time.
        void await_suspend(std::coroutine_handle<> waiter) { pending->m_waiter = waiter; }
        // Hands out a copy, so the stored value remains and resolved() stays true.
        T await_resume() { return *pending->m_value; }
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    std::optional<T> m_value;
    std::coroutine_handle<> m_waiter;
};

// One socket whose frames and end the test controls.
class FakeChannel final : public LineupChannel, public std::enable_shared_from_this<FakeChannel>
{
public:
    struct Beat
    {
        Clock::Duration at;
        bool stage;
        std::optional<MacWord> mac;
    };

    explicit FakeChannel(TestClock& clock) : m_clock(clock) {}

    Task<std::optional<HostFrame>> nextFrame() override
    {
        // Keeps the channel alive while this coroutine is suspended, even if the socket's user
        // lets go of it.
        const auto self = shared_from_this();
        // A wake does not say what happened, so the state is checked again each time.
        while (!m_closed && !m_ended && m_frames.empty())
            co_await Wait{this};
        // After end() the queued frames are still handed out before the stream finishes, but
        // close() discards them. With two frames queued, end() gives frame, frame, nullopt;
        // close() gives nullopt at once.
        if (m_closed || m_frames.empty())
            co_return std::nullopt;
        auto frame = std::move(m_frames.front());
        m_frames.pop_front();
        co_return frame;
    }
    void close() override
    {
        ++closes;
        m_closed = true;
        // Without this wake a reader that is already waiting stays suspended until end() or
        // push().
        if (!lingerOnClose)
            wake();
    }
    Task<bool> send(QString text) override
    {
        // Recorded before the result is known, so text sent on a closed channel appears here too,
        // although the send reports false.
        sent.append(text);
        co_return !m_closed;
    }
    Task<bool> sendHeartbeat(bool stage, std::optional<MacWord> mac) override
    {
        // The time stored is that of the send's beginning, before any delay from beatTakes.
        beats.push_back({m_clock.elapsed(), stage, mac});
        const auto self = shared_from_this();
        if (beatTakes)
            co_await m_clock.sleep(*beatTakes);
        // Evaluated after the delay, so a close during a slow send makes that send fail.
        co_return !m_closed && !beatsFail;
    }

    void push(HostFrame frame)
    {
        m_frames.push_back(std::move(frame));
        wake();
    }
    // The peer goes away.
    void end()
    {
        // Leaves m_closed alone, so closed() still tells whether the channel's user called
        // close().
        m_ended = true;
        wake();
    }
    bool closed() const { return m_closed; }

    // A real socket reports its close only later; with this set the stream ends at end(), not at close().
    bool lingerOnClose = false;
    // A heartbeat send that takes this long on the clock, and one that fails.
    std::optional<Clock::Duration> beatTakes;
    bool beatsFail = false;
    int closes = 0;
    QStringList sent;
    std::vector<Beat> beats;

private:
    struct Wait
    {
        FakeChannel* channel;
        // nextFrame() has just found nothing to return when it gets here, so the wait suspends
        // unconditionally.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { channel->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    void wake()
    {
        // Does nothing when no reader waits; the reader then finds the new state in its next
        // check.
        if (auto waiter = std::exchange(m_waiter, {}))
            MainQueue::post([waiter] { waiter.resume(); });
    }

    TestClock& m_clock;
    std::deque<HostFrame> m_frames;
    std::coroutine_handle<> m_waiter;
    bool m_closed = false;
    bool m_ended = false;
};

class FakeSocket final : public LineupSocket
{
public:
    explicit FakeSocket(TestClock& clock) : m_clock(clock) {}

    std::shared_ptr<LineupChannel> connect(const QString& bearer) override
    {
        bearers.append(bearer);
        // Together with bearers and channels this gives one entry per dial at the same index, and
        // the differences between entries are the back-off waits.
        dialedAt.push_back(m_clock.elapsed());
        channels.push_back(std::make_shared<FakeChannel>(m_clock));
        return channels.back();
    }
    // Needs at least one connect() before it.
    FakeChannel& last() { return *channels.back(); }

    QStringList bearers;
    std::vector<Clock::Duration> dialedAt;
    // Holding the channels here lets a test inspect one after the model has dropped it.
    std::vector<std::shared_ptr<FakeChannel>> channels;

private:
    TestClock& m_clock;
};

// Records every call as "name(args) bearer". Calls answer at once with `succeed` unless `hold` is set; then
// each waits until the test resolves its reply.
class FakeCommands final : public LineupCommands
{
public:
    bool hold = false;
    bool succeed = true;
    // Used by addPresenter() only when the call itself succeeds; otherwise the result is a refusal
    // without a reason.
    Result<Done, std::optional<InviteRefusal>> inviteReply = Done{};
    std::optional<RemoteInvite> invite;
    QStringList calls;
    // Gets one entry per command that goes through call(), held or not, so indexes follow the
    // order of those calls. listEvents() has its own list.
    std::vector<std::shared_ptr<Pending<bool>>> replies;
    std::vector<std::shared_ptr<Pending<std::optional<QList<EventWire>>>>> eventsReplies;

    // Lets every held call finish, so nothing stays suspended past the test.
    void releaseAll()
    {
        // resolve() only posts the waiters, so no coroutine runs and adds to these lists during
        // the loops.
        for (auto& reply : replies)
            reply->resolve(false);
        for (auto& reply : eventsReplies)
            reply->resolve(std::nullopt);
        TestClock::settle();
    }

    Task<bool> launchEvent(QString name, bool audienceJoining, QString bearer) override
    {
        return call(QStringLiteral("launchEvent(%1,%2)")
                        .arg(name, audienceJoining ? QStringLiteral("true") : QStringLiteral("false")),
                    bearer);
    }
    Task<bool> launchEvent(QString id, QString bearer) override
    {
        return call(QStringLiteral("launchEvent(%1)").arg(id), bearer);
    }
    Task<bool> endEvent(QString bearer) override { return call(QStringLiteral("endEvent()"), bearer); }
    Task<Result<Done, std::optional<InviteRefusal>>> addPresenter(QString email, QString bearer) override
    {
        const bool ok = co_await call(QStringLiteral("addPresenter(%1)").arg(email), bearer);
        if (!ok)
            co_return std::optional<InviteRefusal>();
        co_return inviteReply;
    }
    Task<bool> movePresenter(QString id, std::optional<QString> before, QString bearer) override
    {
        // A missing `before` is logged as "end", so moving to the last place can be told from
        // moving before a presenter.
        return call(QStringLiteral("movePresenter(%1,%2)").arg(id, before.value_or(QStringLiteral("end"))),
                    bearer);
    }
    Task<bool> requeuePresenter(QString id, QString bearer) override
    {
        return call(QStringLiteral("requeuePresenter(%1)").arg(id), bearer);
    }
    Task<bool> removePresenter(QString id, QString bearer) override
    {
        return call(QStringLiteral("removePresenter(%1)").arg(id), bearer);
    }
    Task<bool> admitRequest(QString id, QString bearer) override
    {
        return call(QStringLiteral("admitRequest(%1)").arg(id), bearer);
    }
    Task<bool> dismissRequest(QString id, QString bearer) override
    {
        return call(QStringLiteral("dismissRequest(%1)").arg(id), bearer);
    }
    Task<bool> bringUp(QString presenterId, QString bearer) override
    {
        return call(QStringLiteral("bringUp(%1)").arg(presenterId), bearer);
    }
    Task<bool> endPitch(QString bearer) override { return call(QStringLiteral("endPitch()"), bearer); }
    Task<std::optional<RemoteInvite>> mintRemoteInvite(QString bearer) override
    {
        const bool ok = co_await call(QStringLiteral("mintRemoteInvite()"), bearer);
        // A successful call still gives nullopt until the test has set `invite`.
        co_return ok ? invite : std::nullopt;
    }
    Task<bool> approveRemote(QString id, QDateTime endsBy, QString bearer) override
    {
        return call(QStringLiteral("approveRemote(%1,%2)").arg(id, endsBy.toString(Qt::ISODate)), bearer);
    }
    Task<bool> removeRemote(QString id, QString bearer) override
    {
        return call(QStringLiteral("removeRemote(%1)").arg(id), bearer);
    }
    Task<bool> extendEvent(qint64 minutes, QString bearer) override
    {
        return call(QStringLiteral("extendEvent(%1)").arg(minutes), bearer);
    }
    // Always held: the test answers each list itself.
    Task<std::optional<QList<EventWire>>> listEvents(QString bearer) override
    {
        calls.append(QStringLiteral("listEvents() ") + bearer);
        // The coroutine keeps its own share of the reply, so the wait does not depend on the list
        // alone.
        auto reply = std::make_shared<Pending<std::optional<QList<EventWire>>>>();
        eventsReplies.push_back(reply);
        co_return co_await *reply;
    }

private:
    Task<bool> call(QString what, QString bearer)
    {
        calls.append(what + QLatin1Char(' ') + bearer);
        auto reply = std::make_shared<Pending<bool>>();
        replies.push_back(reply);
        // Resolved before the co_await below, so a call that is not held passes through without
        // suspending.
        if (!hold)
            reply->resolve(succeed);
        co_return co_await *reply;
    }
};

} // namespace Zadizo::Test
