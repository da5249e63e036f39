/*
 * Checks the two calls of EndByTime used here: the end times offered for a given now, cap and
 * current end, and the wording of how far off a time is. Cases are written as UTC times of day and
 * turned local by at(), so the tables stay readable while the code under test gets local times.
 * The zone is set in initTestCase, which Qt Test runs before any data function, so rows are built
 * in the same zone the tests run in.
 */
#include "Features/Handover/EndByTime.h"

#include <QTest>

using namespace Zadizo;

namespace {
// The instant at that UTC time of day, written in local time: the inputs are what the panel hands over.
QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, 19), QTime(hour, minute, second), Qt::UTC).toLocalTime();
}
// Gives a braced list the column's exact type, because a bare braced list cannot follow << in a
// data row.
QList<QDateTime> times(std::initializer_list<QDateTime> list)
{
    return QList<QDateTime>(list);
}
} // namespace

class TestEndByTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void options_data();
    void options();
    void subSecondPastAMarkRoundsUp();
    void away_data();
    void away();
};

void TestEndByTime::initTestCase()
{
    // A zone half an hour off the hour: quarter-hour marks are instants, not local times of day.
    qputenv("TZ", "Asia/Kolkata");
    // 20:07:30 UTC plus 5:30 is 01:37:30 the next day; if the zone had not taken effect, these
    // checks would stop the run before the tables.
    const QDateTime local = at(20, 7, 30);
    QCOMPARE(local.timeSpec(), Qt::LocalTime);
    QCOMPARE(local.offsetFromUtc(), 5 * 3600 + 30 * 60);
    QCOMPARE(local.time(), QTime(1, 37, 30));
}

void TestEndByTime::options_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<std::optional<QDateTime>>("capAt");
    QTest::addColumn<std::optional<QDateTime>>("current");
    QTest::addColumn<QList<QDateTime>>("expected");

    // Row values must match the column type exactly, so an empty optional is passed here and not
    // std::nullopt.
    const std::optional<QDateTime> none;
    // An hour after 20:07:30 is 21:07:30, which rounds up to 21:15. The rest lie 1, 2, 3, 5 and 7
    // hours after that first offer.
    QTest::newRow("no cap, no current") << at(20, 7, 30) << none << none
                                        << times({at(21, 15), at(22, 15), at(23, 15), at(0, 15).addDays(1),
                                                  at(2, 15).addDays(1), at(4, 15).addDays(1)});
    QTest::newRow("now on a mark") << at(20, 0) << none << none
                                   << times({at(21, 0), at(22, 0), at(23, 0), at(0, 0).addDays(1),
                                             at(2, 0).addDays(1), at(4, 0).addDays(1)});
    QTest::newRow("offer equal to cap stays")
        << at(20, 0) << std::optional(at(22, 0)) << none << times({at(21, 0), at(22, 0)});
    // The cap limits the offers but not the current end: 23:40 stays although it is past 21:00,
    // and it leads the list out of time order.
    QTest::newRow("current past the cap comes first")
        << at(20, 0) << std::optional(at(21, 0)) << std::optional(at(23, 40))
        << times({at(23, 40), at(21, 0)});
    QTest::newRow("current equal to an offer is listed once")
        << at(20, 0) << std::optional(at(22, 0)) << std::optional(at(22, 0)) << times({at(22, 0), at(21, 0)});
    QTest::newRow("current not ahead is left out")
        << at(20, 0) << std::optional(at(21, 0)) << std::optional(at(20, 0)) << times({at(21, 0)});
    // The first offer would be 21:15, already past 20:50, so the cap itself is the only choice
    // left.
    QTest::newRow("all offers past the cap: the cap")
        << at(20, 10) << std::optional(at(20, 50)) << none << times({at(20, 50)});
    QTest::newRow("cap already passed: nothing")
        << at(20, 10) << std::optional(at(19, 0)) << none << QList<QDateTime>();
}

void TestEndByTime::options()
{
    QFETCH(QDateTime, now);
    QFETCH(std::optional<QDateTime>, capAt);
    QFETCH(std::optional<QDateTime>, current);
    QFETCH(QList<QDateTime>, expected);
    QCOMPARE(EndByTime::options(now, capAt, current), expected);
}

void TestEndByTime::subSecondPastAMarkRoundsUp()
{
    // Sub-second parts count: just past a mark rounds to the next one.
    const auto now = at(20, 0).addMSecs(1);
    QCOMPARE(EndByTime::options(now, std::nullopt, std::nullopt).first(), at(21, 15));
}

void TestEndByTime::away_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // Minus one and a half minutes gives -2, so a half rounds away from zero here.
    QTest::newRow("negative") << -90 << QStringLiteral("in -2 min");
    QTest::newRow("zero") << 0 << QStringLiteral("in 0 min");
    QTest::newRow("44 min") << 2669 << QStringLiteral("in 44 min");
    // 2670 seconds is 44.5 minutes, which rounds to 45 and switches the wording to hours; one
    // second less still reads as 44 minutes.
    QTest::newRow("44.5 min rounds up") << 2670 << QStringLiteral("in 1 hour");
    QTest::newRow("74 min") << 74 * 60 << QStringLiteral("in 1 hour");
    // Hours go in halves: 75 minutes is 1.25 hours and rounds up to 1.5, while 74 minutes falls
    // back to 1.
    QTest::newRow("75 min") << 75 * 60 << QStringLiteral("in 1.5 hours");
    QTest::newRow("105 min") << 105 * 60 << QStringLiteral("in 2 hours");
    QTest::newRow("150 min") << 150 * 60 << QStringLiteral("in 2.5 hours");
    QTest::newRow("8 hours") << 8 * 3600 << QStringLiteral("in 8 hours");
}

void TestEndByTime::away()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    const auto now = at(20, 0);
    QCOMPARE(EndByTime::away(now.addSecs(seconds), now), text);
}

QTEST_GUILESS_MAIN(TestEndByTime)
#include "TestEndByTime.moc"
