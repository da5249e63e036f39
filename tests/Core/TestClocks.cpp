#include "Core/Task.h"
#include "TestClock.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

using namespace Zadizo;
using namespace std::chrono_literals;

class TestClocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backOffRunsInVirtualTime();
    void timersFireInOrderAtTheirInstant();
    void wallTimeFollowsVirtualTime();
};

void TestClocks::backOffRunsInVirtualTime()
{
    Test::TestClock clock;
    std::vector<long long> waits;
    auto loop = spawn([&](CancelToken token) -> Task<> {
        for (int attempt = 1; !token.isCancelled(); ++attempt) {
            const auto wait = std::chrono::seconds(std::min(1LL << std::min(attempt, 10), 10LL));
            const auto before = clock.now();
            if (!co_await clock.sleep(wait, token))
                co_return;
            waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(clock.now() - before).count());
        }
    });
    QElapsedTimer real;
    real.start();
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
    QCOMPARE(fired, (std::vector<std::pair<int, long long>>{{1, 100}, {4, 100}}));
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

QTEST_GUILESS_MAIN(TestClocks)
#include "TestClocks.moc"
