/*
 * Plays scripted presenter updates and waits against a NameCardModel and checks which name its
 * card shows along the way. The model is built with a showing time of 8 seconds and a TestClock,
 * so time moves when a step advances it and no test really waits. Each update is settled before
 * the next step, so that its effects are in place when the clock moves or the card is read.
 */
#include "Features/Venue/NameCardModel.h"
#include "TestClock.h"

#include <QTest>

#include <chrono>
#include <memory>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

// Used for the act, the name and the expected card alike, so "-" means absent in all three.
std::optional<QString> given(const QString& word)
{
    return word == QLatin1String("-") ? std::nullopt : std::optional(word);
}

} // namespace

class TestNameCardModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequence_data();
    void sequence();
    void aModelGoneWhileTheCardIsUp();
};

// Steps: "sync ACT NAME on|off" (- for absent), "wait SECONDS" on the test clock, "card NAME" (- for none).
void TestNameCardModel::sequence_data()
{
    QTest::addColumn<QStringList>("steps");
    // Checks both sides of the limit: still up at 7.9 s, gone at 8 s.
    QTest::newRow("up for 8 s, then down by itself")
        << QStringList{"sync a1 Ada on", "card Ada", "wait 7.9", "card Ada", "wait 0.1", "card -"};
    QTest::newRow("once per act") << QStringList{"sync a1 Ada on", "wait 8", "card -",
                                                 "sync a1 Ada on", "wait 1", "card -"};
    // 5 + 3 = 8 seconds after the first sync. A restarted time would keep the card up until 13.
    QTest::newRow("the same sync again does not restart the time")
        << QStringList{"sync a1 Ada on", "wait 5", "sync a1 Ada on", "card Ada", "wait 3", "card -"};
    QTest::newRow("down as soon as the picture stops, and not back for that act")
        << QStringList{"sync a1 Ada on", "sync a1 Ada off", "card -", "sync a1 Ada on", "card -"};
    // Unlike a stopped picture, an absent act clears the memory of a1, so the same act gets its
    // card again.
    QTest::newRow("nobody on stage forgets the act")
        << QStringList{"sync a1 Ada on", "sync - - off", "card -", "sync a1 Ada on", "card Ada"};
    // Bo arrives at 5 s and is still up at 10 s, past the end of Ada's time, then goes at 13 s.
    QTest::newRow("a new act replaces the card and restarts the time") << QStringList{
        "sync a1 Ada on", "wait 5", "sync a2 Bo on", "card Bo", "wait 5", "card Bo", "wait 3", "card -"};
    QTest::newRow("a presenter without a name takes the card down")
        << QStringList{"sync a1 Ada on", "sync a1 - on", "card -"};
    // A sync without a playing picture does not use up the act's one showing.
    QTest::newRow("not shown before the picture plays")
        << QStringList{"sync a1 Ada off", "card -", "wait 2", "sync a1 Ada on", "card Ada"};
    // Ada's timer would have fired at 8 s, 4 seconds into Bo's time. Bo is still up at 11.9 s.
    QTest::newRow("a card taken down early leaves no timer behind")
        << QStringList{"sync a1 Ada on", "wait 4", "sync - - off", "sync a2 Bo on", "wait 7.9", "card Bo"};
}

void TestNameCardModel::sequence()
{
    QFETCH(QStringList, steps);
    Test::TestClock clock;
    NameCardModel model(8s, clock);
    Test::TestClock::settle();
    for (const QString& step : steps) {
        const QStringList word = step.split(u' ');
        if (word[0] == QLatin1String("sync")) {
            model.sync(given(word[1]), given(word[2]), word[3] == QLatin1String("on"));
            Test::TestClock::settle();
        } else if (word[0] == QLatin1String("wait")) {
            // Steps hold fractional seconds, which are converted to the clock's own unit.
            clock.advance(std::chrono::duration_cast<Clock::Duration>(
                std::chrono::duration<double>(word[1].toDouble())));
        } else {
            // Any verb other than "sync" and "wait" ends up here as a check of the card.
            QVERIFY2(model.name.peek() == given(word[1]),
                     qPrintable(step + " but the card shows " + model.name.peek().value_or("nothing")));
        }
    }
}

void TestNameCardModel::aModelGoneWhileTheCardIsUp()
{
    Test::TestClock clock;
    // Held by pointer so that the model can be destroyed before the clock it was given.
    auto model = std::make_unique<NameCardModel>(8s, clock);
    model->sync(QStringLiteral("a1"), QStringLiteral("Ada"), true);
    Test::TestClock::settle();
    QCOMPARE(model->name.peek(), std::optional<QString>(QStringLiteral("Ada")));
    // Its expiry ends with it and never touches it afterwards.
    model.reset();
    // Goes past the 8 second expiry, so a timer left behind would fire here with its model gone.
    clock.advance(10s);
    QCOMPARE(clock.pendingTimers(), 0u);
}

QTEST_GUILESS_MAIN(TestNameCardModel)
#include "TestNameCardModel.moc"
