/*
 * Sets readings on a fake power source and checks what MacPower makes of them: supply and lid
 * separately, and both combined in a MacWord.
 */
#include "FakePowerSource.h"
#include "Services/MacPower.h"

#include <QTest>

using namespace Zadizo;

class TestMacPower : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsPowerAndLid_data()
    {
        QTest::addColumn<std::optional<bool>>("onPower");
        QTest::addColumn<std::optional<bool>>("lidClosed");
        QTest::addColumn<std::optional<MacWord>>("word");

        const std::optional<bool> unknown;
        QTest::newRow("battery, lid open")
            << std::optional(false) << std::optional(false) << std::optional(MacWord{false, false});
        QTest::newRow("power, lid closed")
            << std::optional(true) << std::optional(true) << std::optional(MacWord{true, true});
        // An unknown lid counts as open in the word, though lidClosed() itself still reports it as
        // unknown.
        QTest::newRow("power, no lid")
            << std::optional(true) << unknown << std::optional(MacWord{true, false});
        QTest::newRow("battery, no lid")
            << std::optional(false) << unknown << std::optional(MacWord{false, false});
        // Without a known supply there is no word at all, even when the lid state is known.
        QTest::newRow("supply unknown, lid closed")
            << unknown << std::optional(true) << std::optional<MacWord>();
        QTest::newRow("nothing known") << unknown << unknown << std::optional<MacWord>();
    }
    void readsPowerAndLid()
    {
        QFETCH(std::optional<bool>, onPower);
        QFETCH(std::optional<bool>, lidClosed);
        QFETCH(std::optional<MacWord>, word);

        // Shared ownership lets the test keep hold of the source that MacPower uses.
        auto source = std::make_shared<Test::FakePowerSource>();
        source->reading = {onPower, lidClosed};
        const MacPower power(source);
        QCOMPARE(power.onPower(), onPower);
        QCOMPARE(power.lidClosed(), lidClosed);
        QCOMPARE(power.word(), word);
    }

    void everyCallReadsAfresh()
    {
        auto source = std::make_shared<Test::FakePowerSource>();
        source->reading = {true, false};
        const MacPower power(source);
        QCOMPARE(power.word(), std::optional(MacWord{true, false}));
        source->reading = {true, true};
        QCOMPARE(power.word(), std::optional(MacWord{true, true}));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        QVERIFY((MacWord{true, true} != MacWord{true, false}));
        // Two words cost two reads, so one word takes supply and lid from the same reading.
        QCOMPARE(source->reads, 2);
    }
};

QTEST_GUILESS_MAIN(TestMacPower)
#include "TestMacPower.moc"
