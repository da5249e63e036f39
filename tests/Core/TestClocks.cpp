/*
 * Checks two clocks: TestClock, whose virtual time the tests move by hand, and SystemClock, which
 * waits on kernel timers. The virtual tests compare the exact instants at which callbacks and
 * sleeping coroutines ran, without really waiting for them. The system tests read the armed timers
 * back from /proc, or let the event loop run until short timers have fired.
 */
#include "Core/SystemClock.h"
#include "Core/Task.h"
#include "TestClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <sys/timerfd.h>
#include <unistd.h>

using namespace Zadizo;
using namespace std::chrono_literals;

class TestClocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backOffRunsInVirtualTime();
    void timersFireInOrderAtTheirInstant();
    void wallTimeFollowsVirtualTime();
    void deadlinesPassedInASuspendFireAtOnceOnResume();
    void systemTimersWaitOnTheBootClock();
    void systemTimersFireInDeadlineOrder();
};

namespace {

// The -1 defaults mean that a field was not found. They can't be confused with zero seconds and
// nanoseconds left, which is how a disarmed timer reads.
struct TimerfdState
{
    int clockId = -1;
    bool absolute = false;
    long long secondsLeft = -1;
    long long nanosecondsLeft = -1;
};

// What the kernel says of each timerfd this process holds.
std::vector<TimerfdState> timerfds()
{
    std::vector<TimerfdState> found;
    const QRegularExpression value(QStringLiteral(R"(it_value: \((\d+), (\d+)\))"));
    // These links point to sockets, pipes and other things that are not ordinary files; QDir lists
    // such entries only with QDir::System.
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System)) {
        char target[64] = {};
        const auto link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        // readlink adds no terminator, so the buffer starts zeroed and its last byte is held back.
        // A descriptor closed since the listing makes the call fail and is skipped.
        if (::readlink(link.constData(), target, sizeof target - 1) <= 0 ||
            qstrcmp(target, "anon_inode:[timerfd]") != 0)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        TimerfdState state;
        for (const QString& line : QString::fromLatin1(info.readAll()).split(u'\n')) {
            // The kernel prints the settime flags in octal, hence base 8 below: 01 has the
            // absolute-time bit set.
            if (line.startsWith(u"clockid:"))
                state.clockId = line.section(u':', 1).trimmed().toInt();
            else if (line.startsWith(u"settime flags:"))
                state.absolute = line.section(u':', 1).trimmed().toInt(nullptr, 8) & TFD_TIMER_ABSTIME;
            else if (const auto m = value.match(line); m.hasMatch()) {
                state.secondsLeft = m.captured(1).toLongLong();
                state.nanosecondsLeft = m.captured(2).toLongLong();
            }
        }
        found.push_back(state);
    }
    return found;
}

} // namespace

void TestClocks::backOffRunsInVirtualTime()
{
    Test::TestClock clock;
    std::vector<long long> waits;
    auto loop = spawn([&](CancelToken token) -> Task<> {
        for (int attempt = 1; !token.isCancelled(); ++attempt) {
            // The wait doubles up to ten seconds: attempts 1 to 4 give 2, 4, 8 and min(16, 10) =
            // 10. The inner limit keeps the shift small however long the loop runs.
            const auto wait = std::chrono::seconds(std::min(1LL << std::min(attempt, 10), 10LL));
            const auto before = clock.now();
            if (!co_await clock.sleep(wait, token))
                co_return;
            waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(clock.now() - before).count());
        }
    });
    QElapsedTimer real;
    real.start();
    // 2 + 4 + 8 + 10 + 10 = 34, so the clock stops exactly at the fifth wake-up. The sixth sleep
    // is then pending, and cancelling ends it without another entry.
    clock.advance(34s);
    QCOMPARE(waits, (std::vector<long long>{2, 4, 8, 10, 10}));
    loop.cancel();
    Test::TestClock::settle();
    QVERIFY(loop.isFinished());
    QVERIFY(real.elapsed() < 1000);
}

void TestClocks::timersFireInOrderAtTheirInstant()
{
    Test::TestClock clock;
    std::vector<std::pair<int, long long>> fired;
    auto at = [&](int tag) {
        // tag is copied, because the parameter is gone by the time the callback runs.
        return [&, tag] {
            fired.emplace_back(
                tag, std::chrono::duration_cast<std::chrono::milliseconds>(clock.elapsed()).count());
        };
    };
    clock.startTimer(300ms, at(3));
    clock.startTimer(100ms, at(1));
    const auto stopped = clock.startTimer(200ms, at(2));
    clock.startTimer(100ms, at(4)); // same instant: start order
    clock.stopTimer(stopped);
    clock.advance(250ms);
    // The callbacks saw 100 ms and not 250, so the clock stands at each timer's own instant while
    // it fires.
    QCOMPARE(fired, (std::vector<std::pair<int, long long>>{{1, 100}, {4, 100}}));
    // Only the 300 ms timer is left, 50 ms after 250. Once it has fired, a further call has
    // nothing to go to and returns an empty optional.
    QCOMPARE(clock.advanceToNext(), std::optional<Clock::Duration>(50ms));
    QCOMPARE(fired.back(), (std::pair<int, long long>{3, 300}));
    QVERIFY(!clock.advanceToNext());
}

void TestClocks::wallTimeFollowsVirtualTime()
{
    Test::TestClock clock;
    const QDateTime start(QDate(2026, 12, 19), QTime(21, 7, 30, 250), Qt::UTC);
    clock.setWallNow(start);
    clock.advance(1500ms);
    QCOMPARE(clock.wallNow(), start.addMSecs(1500));
    QCOMPARE(clock.wallNow().timeSpec(), Qt::UTC);
}

// A name card's 8 s and a join code's 30 s that run out while the laptop sleeps for a minute are over
// when it wakes; a deadline beyond the sleep keeps its instant instead of starting to count again.
void TestClocks::deadlinesPassedInASuspendFireAtOnceOnResume()
{
    Test::TestClock clock;
    const auto start = clock.now();
    const QDateTime wallStart = clock.wallNow();
    std::vector<std::pair<QString, long long>> fired;
    auto seconds = [&] {
        return std::chrono::duration_cast<std::chrono::seconds>(clock.now() - start).count();
    };
    auto card = spawn([&]() -> Task<> {
        if (co_await clock.sleep(8s))
            fired.emplace_back(QStringLiteral("card"), seconds());
    });
    clock.startTimer(30s, [&] { fired.emplace_back(QStringLiteral("join code"), seconds()); });
    clock.startTimer(90s, [&] { fired.emplace_back(QStringLiteral("watch"), seconds()); });

    clock.advance(2s);
    // The sleep runs from second 2 to 62, past the deadlines at 8 and 30, so both callbacks read
    // 62.
    clock.suspend(60s);
    QCOMPARE(fired, (std::vector<std::pair<QString, long long>>{{"card", 62}, {"join code", 62}}));
    QVERIFY(card.isFinished());
    QCOMPARE(clock.wallNow(), wallStart.addSecs(62));

    // 62 + 27 = 89 is one second short of the watch at 90; the next second fires it.
    clock.advance(27s);
    QCOMPARE(fired.size(), 2u);
    clock.advance(1s);
    QCOMPARE(fired.back(), (std::pair<QString, long long>{"watch", 90}));
}

// The deadline is handed to the kernel as an instant of the boot clock, which counts a suspend; a timer
// of the monotonic clock, or one set as a delay, would wake late by the whole sleep.
void TestClocks::systemTimersWaitOnTheBootClock()
{
    SystemClock clock;
    const auto id = clock.startTimer(10min, [] {});
    const auto armed = timerfds();
    const auto ours = std::find_if(armed.begin(), armed.end(), [](const TimerfdState& t) {
        // Up to five seconds may pass between arming and reading, and the narrow range tells this
        // timer from others in the process.
        return t.clockId == CLOCK_BOOTTIME && t.secondsLeft >= 595 && t.secondsLeft <= 600;
    });
    QVERIFY2(ours != armed.end(), "no boot-clock timerfd armed ten minutes ahead");
    QVERIFY(ours->absolute);
    clock.stopTimer(id);
    // After the stop the descriptor is still there, but disarmed, with nothing left to run.
    const auto idle = timerfds();
    QVERIFY(std::any_of(idle.begin(), idle.end(), [](const TimerfdState& t) {
        return t.clockId == CLOCK_BOOTTIME && t.secondsLeft == 0 && t.nanosecondsLeft == 0;
    }));
}

void TestClocks::systemTimersFireInDeadlineOrder()
{
    SystemClock clock;
    std::vector<int> fired;
    clock.startTimer(60ms, [&] { fired.push_back(3); });
    clock.startTimer(20ms, [&] {
        fired.push_back(1);
        clock.startTimer(0ms, [&] { fired.push_back(2); }); // on a later pass, before 60 ms
    });
    // Due between 20 and 60 ms, so a stop that failed would show as 99 ahead of the 3.
    const auto stopped = clock.startTimer(40ms, [&] { fired.push_back(99); });
    clock.startTimer(-5s, [&] { fired.push_back(0); }); // already due: fires first, not at once
    clock.stopTimer(stopped);
    // No event loop has run yet, so even the overdue timer must not have fired from within
    // startTimer.
    QVERIFY(fired.empty());
    QTRY_COMPARE_WITH_TIMEOUT(fired, (std::vector<int>{0, 1, 2, 3}), 5000);
}

QTEST_GUILESS_MAIN(TestClocks)
#include "TestClocks.moc"
