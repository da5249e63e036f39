/*
 * Checks a ticker that repaints a widget by wall-clock time, counted in seconds from the start of
 * 2001 in UTC. A small widget notes the ticker's time in every paint, so the list shows both how
 * often and for which moments it was drawn. The clock is moved by hand, and after each move both
 * the clock's queue and Qt's events must be run before the list is read.
 */
#include "DesignSystem/AbsoluteFrameTicker.h"
#include "TestClock.h"

#include <QTest>
#include <QWidget>

#include <vector>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

// A drawing that notes the time of every picture it paints.
class Drawing : public QWidget
{
public:
    explicit Drawing(Clock& clock) : ticker(new AbsoluteFrameTicker(*this, clock)) { resize(64, 36); }
    AbsoluteFrameTicker* ticker;
    std::vector<double> painted;

protected:
    // Notes the ticker's time and not the clock's, as that is the value a drawing would use for
    // its picture.
    void paintEvent(QPaintEvent*) override { painted.push_back(ticker->time()); }
};

void settle()
{
    Test::TestClock::settle();
    // Lets Qt deliver what is still queued, paint events among it.
    QCoreApplication::processEvents();
}

} // namespace

class TestAbsoluteFrameTicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondsSinceTheReferenceDate_data();
    void secondsSinceTheReferenceDate();
    void atMostThirtyFramesASecondOfAbsoluteTime();
    void stillDrawsOnceAtTheTimeItIsShown();
};

void TestAbsoluteFrameTicker::secondsSinceTheReferenceDate_data()
{
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<double>("seconds");
    QTest::newRow("the reference") << QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC) << 0.0;
    QTest::newRow("a day and a half second later")
        << QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC) << 86400.5;
    // Dates before the reference are negative: 31 years with 8 leap days are 11323 days, times
    // 86400 seconds.
    QTest::newRow("the Unix epoch") << QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC) << -978307200.0;
    // 20:00 at one hour ahead is 19:00 UTC, so the result is 9483 whole days and 19 hours.
    // Ignoring the offset would give 3600 more.
    QTest::newRow("an evening, in another zone")
        << QDateTime(QDate(2026, 12, 19), QTime(20, 0), Qt::OffsetFromUTC, 3600) << 819399600.0;
}

void TestAbsoluteFrameTicker::secondsSinceTheReferenceDate()
{
    QFETCH(QDateTime, utc);
    QFETCH(double, seconds);
    QCOMPARE(AbsoluteFrameTicker::absoluteSeconds(utc), seconds);
}

void TestAbsoluteFrameTicker::atMostThirtyFramesASecondOfAbsoluteTime()
{
    Test::TestClock clock;
    const QDateTime evening(QDate(2026, 12, 19), QTime(19, 0), Qt::UTC);
    clock.setWallNow(evening);
    Drawing drawing(clock);
    QVERIFY(!drawing.ticker->running()); // nothing while not shown
    drawing.show();
    settle();
    QVERIFY(drawing.ticker->running());
    const double shown = AbsoluteFrameTicker::absoluteSeconds(evening);
    QCOMPARE(drawing.ticker->time(), shown);

    // Drops the paints caused by showing, so that only the two seconds below are counted.
    drawing.painted.clear();
    clock.advance(2s);
    settle();
    // Frames a thirtieth of a second apart, each drawn at its own absolute time.
    QVERIFY2(drawing.painted.size() >= 58 && drawing.painted.size() <= 60,
             qPrintable(QString::number(drawing.painted.size())));
    // The gap may fall a millisecond short of a thirtieth, since a QDateTime holds whole
    // milliseconds.
    for (std::size_t i = 1; i < drawing.painted.size(); ++i)
        QVERIFY(drawing.painted[i] - drawing.painted[i - 1] >= 1.0 / 30 - 0.001);
    QCOMPARE(drawing.ticker->time(), drawing.painted.back());
    // The last picture may lag the clock by one frame at most, with 2 ms for rounding.
    QVERIFY(drawing.ticker->time() > shown + 2 - 1.0 / 30 - 0.002);

    drawing.hide();
    settle();
    QVERIFY(!drawing.ticker->running());
    // A hidden drawing leaves no timer behind, so it causes no wake-ups.
    QCOMPARE(clock.pendingTimers(), 0u);
}

void TestAbsoluteFrameTicker::stillDrawsOnceAtTheTimeItIsShown()
{
    Test::TestClock clock;
    Drawing drawing(clock);
    drawing.ticker->setStill(true);
    // Separates the moment of construction from that of showing by 5s, so the check below can tell
    // which one the still picture uses.
    clock.advance(5s);
    drawing.show();
    settle();
    const double shown = AbsoluteFrameTicker::absoluteSeconds(clock.wallNow());
    QCOMPARE(drawing.ticker->time(), shown);
    // The number of paints on showing is up to the platform, so it is noted here and only required
    // not to grow.
    const auto paintsWhenShown = drawing.painted.size();
    clock.advance(3s);
    settle();
    QCOMPARE(drawing.painted.size(), paintsWhenShown);
    QCOMPARE(drawing.ticker->time(), shown);
    QCOMPARE(clock.pendingTimers(), 0u);

    // Moving again picks up the clock where it is now.
    drawing.ticker->setStill(false);
    // Time for about three frames, enough for one to be due after the restart.
    clock.advance(100ms);
    settle();
    // The time jumps over the 3s spent still; it does not go on from the moment shown.
    QVERIFY(drawing.ticker->time() > shown + 3);
}

QTEST_MAIN(TestAbsoluteFrameTicker)
#include "TestAbsoluteFrameTicker.moc"
