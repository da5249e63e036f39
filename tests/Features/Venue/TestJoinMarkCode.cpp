/*
 * Checks the numbers behind the join mark without painting anything, which is why a main without a
 * GUI is enough. A code becomes seven digits, the digits and a time become eight swings, and the
 * swings become the inner and outer edges of a ring at 120 samples. Edge radii are fractions of
 * the disc's radius. The profile that interpolates between values is also tested alone, including
 * with nothing to interpolate.
 */
#include "Features/Venue/JoinMarkCode.h"

#include <QTest>

#include <cmath>
#include <vector>

using namespace Zadizo;
using Digits = JoinMarkCode::Digits;

// QTest data columns and QFETCH need their types known to Qt's meta-type system, and neither of
// these is known by default.
Q_DECLARE_METATYPE(Digits)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

constexpr double tolerance = 1e-9;

bool near(double a, double b, double within = tolerance)
{
    return std::abs(a - b) <= within;
}

QString listed(const std::vector<double>& values)
{
    // Twelve significant digits are printed because Qt's default of six could show a near miss as
    // if it were the expected value.
    QStringList parts;
    for (const double v : values)
        parts << QString::number(v, 'g', 12);
    return parts.join(", ");
}

} // namespace

class TestJoinMarkCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitsOfCodes_data();
    void digitsOfCodes();
    void swingsAndEdgesAQuarterBeatApart_data();
    void swingsAndEdgesAQuarterBeatApart();
    void profilePassesThroughItsValues_data();
    void profilePassesThroughItsValues();
    void profileOfNothing();
};

void TestJoinMarkCode::digitsOfCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<Digits>("digits");
    QTest::newRow("abc") << QStringLiteral("abc") << Digits{1, 1, 1, 0, 0, 0, 0};
    QTest::newRow("empty: the hash's start value alone") << QString() << Digits{3, 3, 3, 2, 1, 2, 1};
    QTest::newRow("a join code") << QStringLiteral("ABCD1234") << Digits{2, 0, 2, 3, 2, 2, 2};
    // Two UTF-8 bytes with the high bit set: read as signed they would give other digits.
    QTest::newRow("non-ASCII") << QStringLiteral("é") << Digits{3, 1, 3, 2, 2, 0, 1};
}

void TestJoinMarkCode::digitsOfCodes()
{
    QFETCH(QString, code);
    QFETCH(Digits, digits);
    QCOMPARE(JoinMarkCode::digits(code), digits);
}

void TestJoinMarkCode::swingsAndEdgesAQuarterBeatApart_data()
{
    QTest::addColumn<double>("t");
    // The reference swing comes first, then one for each of the seven digits. For "abc", with
    // digits 1, 1, 1, 0, 0, 0, 0, the three 1s swing fully at t = 0 while the reference and the 0s
    // rest; at t = 0.75 the two groups change places.
    QTest::addColumn<std::vector<double>>("swings");
    // Outer radius at samples 0, 15, 30, 45 and 60 (the reference, then the first four digits), and the inner
    // one at sample 0.
    QTest::addColumn<std::vector<double>>("outer");
    // Inner and outer radius mirror each other about 0.5: at rest 0.41 and 0.59, at full swing
    // 0.355 and 0.645.
    QTest::addColumn<double>("inner");
    QTest::newRow("t = 0: the digits 1 at their widest")
        << 0.0 << std::vector<double>{0, 1, 1, 1, 0, 0, 0, 0}
        << std::vector<double>{0.59, 0.645, 0.645, 0.645, 0.59} << 0.41;
    QTest::newRow("a quarter beat later: the reference at its widest, the digits 1 at rest")
        << 0.75 << std::vector<double>{1, 0, 0, 0, 1, 1, 1, 1}
        << std::vector<double>{0.645, 0.59, 0.59, 0.59, 0.645} << 0.355;
}

void TestJoinMarkCode::swingsAndEdgesAQuarterBeatApart()
{
    QFETCH(double, t);
    QFETCH(std::vector<double>, swings);
    QFETCH(std::vector<double>, outer);
    QFETCH(double, inner);
    const Digits digits = JoinMarkCode::digits(QStringLiteral("abc"));

    const std::vector<double> got = JoinMarkCode::swings(t, 3, digits);
    // The sizes are compared first because a failed QCOMPARE leaves the test, so the loop can't
    // index past the end of the expected swings.
    QCOMPARE(got.size(), swings.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        QVERIFY2(near(got[i], swings[i], 1e-12), qPrintable(listed(got)));

    const JoinMarkCode::Edges edges = JoinMarkCode::edges(t, 3, digits);
    QCOMPARE(edges.outer.size(), 120u);
    QCOMPARE(edges.inner.size(), 120u);
    // Eight swings spread over 120 samples put swing j at sample 15 times j, where the edge
    // depends on that swing alone.
    for (std::size_t j = 0; j < outer.size(); ++j)
        QVERIFY2(near(edges.outer[15 * j], outer[j]),
                 qPrintable(QString::number(edges.outer[15 * j], 'g', 15)));
    QVERIFY(near(edges.inner[0], inner));
    // The ring is centred on half the radius all the way round.
    for (std::size_t i = 0; i < 120; ++i)
        QVERIFY(near(edges.outer[i] + edges.inner[i], 1));
}

void TestJoinMarkCode::profilePassesThroughItsValues_data()
{
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<int>("samples");
    QTest::newRow("eight values, 120 samples")
        << std::vector<double>{0.3, -1, 0.9, 0.25, -0.5, 1, -0.75, 0.1} << 120;
    // Here too the sample count is a multiple of the value count: 40 / 5 gives a step of 8, so
    // value 3 must appear exactly at sample 24. A row without a whole step would have no sample to
    // compare with each value.
    QTest::newRow("an odd count") << std::vector<double>{0.5, -0.2, 1, -1, 0.7} << 40;
    QTest::newRow("one value is a constant") << std::vector<double>{0.6} << 12;
}

void TestJoinMarkCode::profilePassesThroughItsValues()
{
    QFETCH(std::vector<double>, values);
    QFETCH(int, samples);
    const std::vector<double> out = JoinMarkCode::profile(values, samples);
    QCOMPARE(out.size(), static_cast<std::size_t>(samples));
    const int step = samples / static_cast<int>(values.size());
    for (std::size_t j = 0; j < values.size(); ++j)
        QVERIFY2(near(out[j * static_cast<std::size_t>(step)], values[j]), qPrintable(listed(out)));
    // Smooth in between: never far beyond the values it interpolates.
    double lowest = values[0], highest = values[0];
    for (const double v : values) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // A smooth curve may overshoot the values it passes through, so a margin of 1 is allowed on
    // both sides. For the five values, which run from -1 to 1, the samples must lie between -2 and
    // 2.
    for (const double v : out)
        QVERIFY2(v > lowest - 1 && v < highest + 1, qPrintable(listed(out)));
}

void TestJoinMarkCode::profileOfNothing()
{
    // The two empty cases differ: asking for no samples gives an empty list, while giving no
    // values still yields the five samples asked for, all zero.
    QVERIFY(JoinMarkCode::profile(std::vector<double>{1, 2, 3}, 0).empty());
    QCOMPARE(JoinMarkCode::profile(std::vector<double>{}, 5), std::vector<double>(5, 0.0));
}

QTEST_GUILESS_MAIN(TestJoinMarkCode)
#include "TestJoinMarkCode.moc"
