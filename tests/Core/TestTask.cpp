/*
 * Checks the life of a coroutine task: its start on a later turn, its sleeps, cancellation,
 * exceptions and end, and what it may touch once its owner is gone. Most tests drive a TestClock,
 * where settle() runs what is ready without moving time and advance() moves virtual time and wakes
 * sleepers. The awaitable helpers for signals and single values are checked the same way, while
 * the last two tests use real time and a forked process.
 */
#include "Core/Clock.h"
#include "Core/LifetimeGuard.h"
#include "Core/MainQueue.h"
#include "Core/OneShot.h"
#include "Core/SignalAwaiter.h"
#include "Core/Task.h"
#include "TestClock.h"

#include <QTest>

#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

// Writes into itself after a long sleep, unless it was destroyed meanwhile.
class SleepyOwner
{
public:
    SleepyOwner(Clock& clock, bool cancelOnDestroy) : m_clock(clock), m_cancelOnDestroy(cancelOnDestroy) {}
    // Without the cancel the task outlives its owner and sleeps its full time, which leaves the
    // guard as the only protection.
    ~SleepyOwner()
    {
        if (m_cancelOnDestroy)
            m_task.cancel();
    }

    void start()
    {
        // The watch is taken while the owner exists and is kept in the closure, so it can still be
        // asked after this has become dangling.
        m_task = spawn([this, alive = m_guard.watch()](CancelToken token) -> Task<> {
            auto& clock = m_clock; // read before the await, while the owner exists
            // The result is true after the full time and false when the token was cancelled.
            const bool slept = co_await clock.sleep(60s, token);
            // Nothing may be reached through this before alive has been checked, since the owner
            // can go during the await.
            if (!alive || !slept)
                co_return;
            m_buffer->push_back(1);
        });
    }
    std::size_t written() const { return m_buffer->size(); }

private:
    Clock& m_clock;
    bool m_cancelOnDestroy;
    LifetimeGuard m_guard;
    TaskHandle m_task;
    // Held on the heap, so that a write after the owner's end would go to freed memory and not
    // pass unnoticed in a plain member.
    std::unique_ptr<std::vector<int>> m_buffer = std::make_unique<std::vector<int>>();
};

class Emitter : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void fired(int value);
};

} // namespace

class TestTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spawnStartsOnTheNextTurn();
    void capturesLiveUntilTheEnd();
    void cancelWakesASleeperAtOnce();
    void exceptionStaysInsideTheTask();
    void awaitingATaskWaitsForItsEnd();
    void ownerDestroyedWhileSleeping();
    void signalAwaitEndsOnSignalOrCancel();
    void oneShotKeepsItsFirstValue();
    void systemClockSleepsForReal();
    void mainQueueStopsAnotherThread();
};

// The body has not begun when spawn() returns, so a caller can finish its own set-up before the
// task sees it.
void TestTask::spawnStartsOnTheNextTurn()
{
    bool ran = false;
    auto handle = spawn([&]() -> Task<> {
        ran = true;
        co_return;
    });
    QVERIFY(!ran);
    QVERIFY(!handle.isFinished());
    Test::TestClock::settle();
    QVERIFY(ran);
    QVERIFY(handle.isFinished());
}

void TestTask::capturesLiveUntilTheEnd()
{
    Test::TestClock clock;
    auto shared = std::make_shared<int>(7);
    std::weak_ptr<int> weak = shared;
    int seen = 0;
    // Moving the pointer in makes the closure its sole owner, so weak tells exactly how long the
    // closure is kept. The returned handle is dropped, and the task still runs to its end.
    spawn([&clock, &seen, shared = std::move(shared)]() -> Task<> {
        co_await clock.sleep(5s);
        seen = *shared;
    });
    Test::TestClock::settle();
    QVERIFY(!weak.expired()); // held by the sleeping task
    // advance() also runs the task it wakes: the checks below follow without a settle().
    clock.advance(5s);
    QCOMPARE(seen, 7);
    QVERIFY(weak.expired()); // released when the task ended
}

void TestTask::cancelWakesASleeperAtOnce()
{
    Test::TestClock clock;
    bool sawCancel = false;
    // Starts as true so that the false checked below can only come from the sleep's result.
    bool finishedSleep = true;
    auto handle = spawn([&](CancelToken token) -> Task<> {
        finishedSleep = co_await clock.sleep(3600s, token);
        sawCancel = token.isCancelled();
    });
    Test::TestClock::settle();
    QCOMPARE(clock.pendingTimers(), 1u);
    handle.cancel();
    Test::TestClock::settle(); // no virtual time passes
    QVERIFY(handle.isFinished());
    QVERIFY(!finishedSleep);
    QVERIFY(sawCancel);
    // A cancelled sleep takes its timer with it instead of leaving it to fire an hour later.
    QCOMPARE(clock.pendingTimers(), 0u);
    QCOMPARE(clock.elapsed(), Clock::Duration::zero());
}

void TestTask::exceptionStaysInsideTheTask()
{
    Test::TestClock clock;
    auto early = spawn([]() -> Task<> {
        throw std::runtime_error("before any await");
        // Never reached, but a co_return is what makes this lambda a coroutine. Without it the
        // body would not be one.
        co_return;
    });
    auto late = spawn([&]() -> Task<> {
        co_await clock.sleep(1s);
        throw std::runtime_error("after an await");
    });
    // Both tasks are only queued so far, so this one call starts them, registers the sleep and
    // ends it.
    clock.advance(1s);
    QVERIFY(early.isFinished() && early.threw());
    QVERIFY(late.isFinished() && late.threw());
}

void TestTask::awaitingATaskWaitsForItsEnd()
{
    Test::TestClock clock;
    std::vector<int> order;
    auto first = spawn([&]() -> Task<> {
        co_await clock.sleep(2s);
        order.push_back(1);
    });
    // first is captured by copy, so the awaiting task holds a handle of its own.
    auto second = spawn([&, first]() -> Task<> {
        co_await first;
        order.push_back(2);
    });
    // Halfway through the 2s sleep neither task may have written; the next second ends the first
    // and then the second.
    clock.advance(1s);
    QVERIFY(order.empty());
    clock.advance(1s);
    QCOMPARE(order, (std::vector<int>{1, 2}));
    QVERIFY(second.isFinished());
}

void TestTask::ownerDestroyedWhileSleeping()
{
    // Either the owner cancels its task, or only the guard stands between the task and freed memory.
    for (bool cancelOnDestroy : {true, false}) {
        Test::TestClock clock;
        auto owner = std::make_unique<SleepyOwner>(clock, cancelOnDestroy);
        owner->start();
        // The task must have reached its sleep before the owner goes, or the case in question
        // would not arise.
        Test::TestClock::settle();
        owner.reset();
        // Goes well past the 60s sleep. In the uncancelled round the sleep then ends with true,
        // and only alive stops the write.
        clock.advance(120s);
    }

    Test::TestClock clock;
    // The counterpart: with a living owner the write does happen. It is declared after the clock
    // it refers to, so it is destroyed first.
    SleepyOwner alive(clock, true);
    alive.start();
    clock.advance(60s);
    QCOMPARE(alive.written(), 1u);
}

void TestTask::signalAwaitEndsOnSignalOrCancel()
{
    Emitter emitter;
    std::optional<std::tuple<int>> got;
    bool resumed = false;
    spawn([&](CancelToken token) -> Task<> {
        got = co_await awaitSignal(&emitter, &Emitter::fired, token);
        resumed = true;
    });
    // The await has to be listening before the emission, because a signal sent with nobody
    // connected is lost.
    Test::TestClock::settle();
    Q_EMIT emitter.fired(42);
    Test::TestClock::settle();
    QVERIFY(resumed);
    QCOMPARE(std::get<0>(got.value()), 42);

    resumed = false;
    auto cancelled = spawn([&](CancelToken token) -> Task<> {
        got = co_await awaitSignal(&emitter, &Emitter::fired, token);
        resumed = true;
    });
    Test::TestClock::settle();
    cancelled.cancel();
    Test::TestClock::settle();
    QVERIFY(resumed);
    // got still held 42 from the first round, so being empty shows that the cancelled await itself
    // returned no value.
    QVERIFY(!got.has_value());
}

void TestTask::oneShotKeepsItsFirstValue()
{
    // Given while the coroutine waits: it resumes on a later turn, not inside set().
    OneShot<int> later;
    std::optional<int> got;
    spawn([&]() -> Task<> { got = co_await later; });
    Test::TestClock::settle();
    later.set(1);
    later.set(2);
    // Both values are already set, yet the waiting coroutine has not run inside either call.
    QVERIFY(!got);
    Test::TestClock::settle();
    QCOMPARE(got, 1);

    // Given before: the await does not suspend.
    OneShot<int> ready;
    ready.set(3);
    got.reset();
    spawn([&]() -> Task<> { got = co_await ready; });
    Test::TestClock::settle();
    QCOMPARE(got, 3);
}

void TestTask::systemClockSleepsForReal()
{
    auto& clock = Clock::system();
    const auto before = clock.now();
    bool done = false;
    spawn([&]() -> Task<> {
        co_await clock.sleep(20ms);
        done = true;
    });
    // Real time needs a turning event loop, which this macro provides while it polls. The 5s are
    // only an upper limit for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QVERIFY(clock.now() - before >= 20ms);
    QCOMPARE(clock.wallNow().timeSpec(), Qt::UTC);
}

// The queue has no lock: a capture thread posting to it would race the main thread silently.
void TestTask::mainQueueStopsAnotherThread()
{
#ifdef QT_NO_DEBUG
    QSKIP("the check is a debug build's");
#else
    // The expected abort would end the whole test run, so the forbidden post is made in a child
    // process whose death can be watched.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::thread([] { MainQueue::post([] {}); }).join();
        // Reached only if the post went through; the parent then sees a normal exit and fails.
        // _exit() skips the exit handlers and buffers inherited from the parent.
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, "the other thread's post went through");
#endif
}

QTEST_GUILESS_MAIN(TestTask)
#include "TestTask.moc"
