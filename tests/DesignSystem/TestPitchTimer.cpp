/*
 * Tests a timer label that shows the time since a given start, with a hand-driven clock in place
 * of real waiting. The formatting is checked alone from a data table, then the ticking and the
 * colour through the widget. The start times come from the clock's own wall time, so the expected
 * texts follow from the advances alone.
 */
#include "DesignSystem/PitchTimer.h"
#include "DesignSystem/Theme.h"
#include "TestClock.h"

#include <QTest>

#include <chrono>
#include <limits>

using namespace Zadizo;
using namespace std::chrono_literals;

class TestPitchTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textOfElapsedTime_data();
    void textOfElapsedTime();
    void ticksEverySecondFromWhenItIsMade();
    void onChangesOnlyTheColour();
};

void TestPitchTimer::textOfElapsedTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // A start in the future gives negative seconds, which are shown as zero.
    QTest::newRow("not started yet") << -5.0 << "00:00";
    QTest::newRow("just before") << -0.5 << "00:00";
    QTest::newRow("start") << 0.0 << "00:00";
    // Parts of a second are cut off, not rounded.
    QTest::newRow("59.9 s") << 59.9 << "00:59";
    QTest::newRow("61 s") << 61.0 << "01:01";
    // Minutes run on past 59 and may take three digits; there is no hours field.
    QTest::newRow("an hour") << 3600.0 << "60:00";
    QTest::newRow("100 minutes") << 6000.0 << "100:00";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "00:00";
}

void TestPitchTimer::textOfElapsedTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(PitchTimer::textFor(seconds), text);
}

void TestPitchTimer::ticksEverySecondFromWhenItIsMade()
{
    Test::TestClock clock;
    // Half a second past a whole one, so that the ticks of the timer and the changes of the text
    // fall at different moments.
    const QDateTime start = clock.wallNow().addMSecs(-10'500);
    {
        PitchTimer timer(start, true, clock);
        QCOMPARE(timer.text(), QStringLiteral("00:10"));
        // 10.9 s have passed, but the next redraw is a second after the timer was made.
        clock.advance(400ms);
        QCOMPARE(timer.text(), QStringLiteral("00:10"));
        clock.advance(600ms);
        // 10.5 + 1.0 = 11.5 s, shown as 11. After 59 s more it is 70.5 s, shown as 01:10.
        QCOMPARE(timer.text(), QStringLiteral("00:11"));
        clock.advance(59s);
        QCOMPARE(timer.text(), QStringLiteral("01:10"));
    }
    // The block above ended the timer's life, and its pending tick must go with it.
    QCOMPARE(clock.pendingTimers(), 0u);

    PitchTimer early(clock.wallNow().addSecs(30), false, clock);
    QCOMPARE(early.text(), QStringLiteral("00:00"));
    clock.advance(31s);
    // 31 s on, a start that was 30 s ahead is 1 s in the past.
    QCOMPARE(early.text(), QStringLiteral("00:01"));
}

void TestPitchTimer::onChangesOnlyTheColour()
{
    Test::TestClock clock;
    PitchTimer timer(clock.wallNow(), true, clock);
    QCOMPARE(timer.color(), Theme::on);
    clock.advance(2s);
    timer.setOn(false);
    QCOMPARE(timer.color(), Theme::text2);
    clock.advance(1s);
    // 2 s before the colour change and 1 s after it: switching did not restart the count.
    QCOMPARE(timer.text(), QStringLiteral("00:03"));
    // Digits of one width: the clock does not change size as they change.
    const int width = timer.sizeHint().width();
    // Moves from 00:03 to 00:11, since a 1 is the narrow digit in many fonts.
    clock.advance(8s);
    QCOMPARE(timer.text(), QStringLiteral("00:11"));
    QCOMPARE(timer.sizeHint().width(), width);
}

QTEST_MAIN(TestPitchTimer)
#include "TestPitchTimer.moc"
