#include "Core/LatestHandoff.h"

#include <QCoreApplication>
#include <QTest>

#include <thread>
#include <vector>

using namespace Zadizo;

class TestLatestHandoff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newestValueWins();
    void receiverAndClose();
};

// While the main thread is busy a producer's offers collapse into one waiting value, the newest; a steady
// producer's values arrive in order and the last one always arrives.
void TestLatestHandoff::newestValueWins()
{
    auto handoff = LatestHandoff<int>::make();
    std::vector<int> received;
    handoff->setReceiver([&](int value) { received.push_back(value); });

    std::thread burst([handoff] {
        for (int i = 1; i <= 1000; ++i)
            handoff->offer(i);
    });
    burst.join();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(received, std::vector<int>{1000});

    received.clear();
    std::thread steady([handoff] {
        for (int i = 1; i <= 200; ++i) {
            handoff->offer(i);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    while (received.empty() || received.back() != 200)
        QTest::qWait(1);
    steady.join();
    QVERIFY(std::is_sorted(received.begin(), received.end()));
    QVERIFY(std::adjacent_find(received.begin(), received.end()) == received.end());
}

// Without a receiver the newest value waits and comes on a later turn once one is set; after close nothing
// arrives, not even a delivery already posted.
void TestLatestHandoff::receiverAndClose()
{
    auto handoff = LatestHandoff<int>::make();
    std::vector<int> received;
    handoff->offer(1);
    handoff->offer(2);
    QCoreApplication::sendPostedEvents();
    handoff->setReceiver([&](int value) { received.push_back(value); });
    QVERIFY(received.empty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(received, std::vector<int>{2});

    handoff->offer(3);
    handoff->close();
    handoff->offer(4);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(received, std::vector<int>{2});
}

QTEST_GUILESS_MAIN(TestLatestHandoff)
#include "TestLatestHandoff.moc"
