/*
 * Checks which time strings ServiceTime::parse accepts and what they become. Each test runs once
 * per row of the _data slot that shares its name. Accepted rows pair the input with the same
 * instant written in UTC with milliseconds; rejected rows hold only the input, and parse must
 * return a result that tests false.
 */
#include "Features/ControlPanel/ServiceTime.h"

#include <QTest>

using namespace Zadizo;

class TestServiceTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptsInternetTimesWithFractions_data();
    void acceptsInternetTimesWithFractions();
    void rejectsEverythingElse_data();
    void rejectsEverythingElse();
};

void TestServiceTime::acceptsInternetTimesWithFractions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc");
    QTest::newRow("milliseconds, Z") << "2026-12-19T19:00:00.250Z"
                                     << "2026-12-19T19:00:00.250Z";
    // The digits are a decimal fraction, not a count of milliseconds: .5 is 500 ms.
    QTest::newRow("one digit") << "2026-12-19T19:00:00.5Z"
                               << "2026-12-19T19:00:00.500Z";
    // Rounding would give .124 here.
    QTest::newRow("microseconds are cut to milliseconds") << "2026-12-19T19:00:00.123987Z"
                                                          << "2026-12-19T19:00:00.123Z";
    // An offset east is subtracted: 20:30 less 1:30 is 19:00.
    QTest::newRow("an offset east") << "2026-12-19T20:30:00.000+01:30"
                                    << "2026-12-19T19:00:00.000Z";
    // An offset west is added: 23:00 plus 2:00 is 01:00, which moves the date on a day.
    QTest::newRow("an offset west across midnight") << "2026-12-19T23:00:00.000-02:00"
                                                    << "2026-12-20T01:00:00.000Z";
    QTest::newRow("a leap day") << "2028-02-29T00:00:00.000Z"
                                << "2028-02-29T00:00:00.000Z";
}

void TestServiceTime::acceptsInternetTimesWithFractions()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const auto parsed = ServiceTime::parse(text);
    QVERIFY(parsed);
    // The result has to be converted to UTC, not merely carry the right instant with its original
    // offset.
    QCOMPARE(parsed->timeSpec(), Qt::UTC);
    QCOMPARE(parsed->toString(Qt::ISODateWithMs), utc);
}

void TestServiceTime::rejectsEverythingElse_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no fraction") << "2026-12-19T19:00:00Z";
    QTest::newRow("a dot without digits") << "2026-12-19T19:00:00.Z";
    QTest::newRow("no zone") << "2026-12-19T19:00:00.000";
    QTest::newRow("an offset without its colon") << "2026-12-19T19:00:00.000+0100";
    QTest::newRow("an offset of hours only") << "2026-12-19T19:00:00.000+01";
    QTest::newRow("lower-case z") << "2026-12-19T19:00:00.000z";
    QTest::newRow("a blank for the T") << "2026-12-19 19:00:00.000Z";
    QTest::newRow("a date without separators") << "20261219T190000.000Z";
    QTest::newRow("a short year") << "226-12-19T19:00:00.000Z";
    // Well formed but not in the calendar, so matching the pattern alone isn't enough.
    QTest::newRow("the 30th of February") << "2026-02-30T19:00:00.000Z";
    // ISO 8601 has used 24:00 for the end of a day; it is refused here and not turned into the
    // next midnight.
    QTest::newRow("hour 24") << "2026-12-19T24:00:00.000Z";
    QTest::newRow("second 60") << "2026-12-19T19:00:60.000Z";
    // The whole string has to match, so even one trailing blank is refused.
    QTest::newRow("text after the zone") << "2026-12-19T19:00:00.000Z ";
    QTest::newRow("a blank before") << " 2026-12-19T19:00:00.000Z";
    QTest::newRow("a date alone") << "2026-12-19";
    QTest::newRow("empty") << "";
}

void TestServiceTime::rejectsEverythingElse()
{
    QFETCH(QString, text);
    QVERIFY(!ServiceTime::parse(text));
}

// Parsing is tested without an application object.
QTEST_APPLESS_MAIN(TestServiceTime)
#include "TestServiceTime.moc"
