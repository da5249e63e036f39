#include "MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <deque>

namespace Zadizo::MainQueue {

namespace {
std::deque<std::function<void()>> g_queue;
bool g_turnScheduled = false;

void runOneTurn();

// The queue is not locked: only the main thread may touch it. The capture thread hands its frames over
// with a queued invocation instead.
void assertMainThread()
{
    Q_ASSERT_X(!QCoreApplication::instance() ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "MainQueue", "used from a thread other than the main thread");
}

void scheduleTurn()
{
    if (g_turnScheduled || !QCoreApplication::instance())
        return;
    g_turnScheduled = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &runOneTurn, Qt::QueuedConnection);
}

void runOneTurn()
{
    g_turnScheduled = false;
    // Only what was queued before this turn runs now, so work that keeps re-posting cannot starve the event
    // loop.
    auto count = g_queue.size();
    while (count-- > 0 && !g_queue.empty()) {
        auto work = std::move(g_queue.front());
        g_queue.pop_front();
        work();
    }
    if (!g_queue.empty())
        scheduleTurn();
}
} // namespace

void post(std::function<void()> work)
{
    assertMainThread();
    g_queue.push_back(std::move(work));
    scheduleTurn();
}

bool drain(int bound)
{
    assertMainThread();
    bool ran = false;
    while (!g_queue.empty() && bound-- > 0) {
        auto work = std::move(g_queue.front());
        g_queue.pop_front();
        work();
        ran = true;
    }
    return ran;
}

bool isEmpty()
{
    return g_queue.empty();
}

} // namespace Zadizo::MainQueue
