/*
 * Checks the join card in stages: the countdown text as a function of deadline and current time,
 * the layout as lengths scaled from a 1280-wide venue, and a live card driven by a test clock. In
 * the live test time moves only when the clock is advanced, and each change to the tracked
 * deadline is settled before the text is read. The last test paints the card over a slide and
 * saves the picture.
 */
#include "DesignSystem/Theme.h"
#include "Features/Venue/JoinCard.h"
#include "Features/Venue/JoinCountdown.h"
#include "TestClock.h"
#include "VenueRender.h"

#include <QTest>

#include <chrono>

using namespace Zadizo;
using namespace std::chrono_literals;

using Deadline = std::optional<QDateTime>;
Q_DECLARE_METATYPE(Deadline)

class TestJoinCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countdown_data();
    void countdown();
    void cardGeometry_data();
    void cardGeometry();
    void stillRingCountingDown();
    void render();
};

void TestJoinCard::countdown_data()
{
    const QDateTime now(QDate(2026, 12, 19), QTime(20, 0), Qt::UTC);
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Deadline>("until");
    QTest::addColumn<QString>("text");
    QTest::newRow("30.4 s ahead") << now << Deadline(now.addMSecs(30'400)) << "30s";
    // Seconds are cut, not rounded: 29.99 s reads 29s and 0.5 s reads 0s. A deadline that has
    // passed, or none, stops at 0s instead of going negative.
    QTest::newRow("29.99 s ahead") << now << Deadline(now.addMSecs(29'990)) << "29s";
    QTest::newRow("0.5 s ahead") << now << Deadline(now.addMSecs(500)) << "0s";
    QTest::newRow("passed") << now << Deadline(now.addMSecs(-2'500)) << "0s";
    QTest::newRow("no deadline") << now << Deadline() << "0s";
}

void TestJoinCard::countdown()
{
    QFETCH(QDateTime, now);
    QFETCH(Deadline, until);
    QFETCH(QString, text);
    QCOMPARE(JoinCountdown::text(until, now), text);
}

void TestJoinCard::cardGeometry_data()
{
    Test::addVenueSizes({1280, 640});
}

void TestJoinCard::cardGeometry()
{
    QFETCH(QSizeF, size);
    // Expected lengths are those of a 1280-wide venue times k. The card's width of 808 is disc and
    // column with equal gaps, 56 + 320 + 56 + 320 + 56, and its height of 432 is 56 + 320 + 56.
    const double k = size.width() / 1280;
    const JoinCard::Layout l = JoinCard::layout(QStringLiteral("ABCD1234"), QStringLiteral("29s"), size);
    QCOMPARE(l.card.size(), QSizeF(808 * k, 432 * k));
    QCOMPARE(l.card.center(), QPointF(size.width() / 2, size.height() / 2));
    QCOMPARE(l.disc, QRectF(l.card.left() + 56 * k, l.card.top() + 56 * k, 320 * k, 320 * k));
    QCOMPARE(l.column.rect, QRectF(l.disc.right() + 56 * k, l.disc.top(), 320 * k, 320 * k));
    QCOMPARE(l.column.code.text.lines(), QStringList{"ABCD 1234"});
    QCOMPARE(l.countdown.right(), size.width() - 56 * k);
    QCOMPARE(l.countdown.bottom(), size.height() - 56 * k);
}

void TestJoinCard::stillRingCountingDown()
{
    Test::TestClock clock;
    Tracked<Deadline> until(clock.wallNow().addSecs(30));
    QWidget venue;
    venue.resize(1280, 720);
    // Declared after the venue, its parent, so the card is destroyed first; in the other order the
    // venue would delete a child that lives on the stack.
    JoinCard card(until, clock, &venue);
    card.resize(venue.size());
    card.setCode(QStringLiteral("ABCD1234"));
    card.setStill(true);
    card.setShown(true, false);
    venue.show();
    Test::TestClock::settle();
    QCOMPARE(card.countdown(), "30s");
    const double ring = card.time();

    clock.advance(1s);
    QCOMPARE(card.countdown(), "29s");
    clock.advance(10s);
    QCOMPARE(card.countdown(), "19s");
    // Eleven seconds have passed on the clock, yet the ring's time is the one read before:
    // stillness holds the ring but not the countdown.
    QCOMPARE(card.time(), ring);

    // A new deadline shows without waiting for the next tick.
    until = clock.wallNow().addMSecs(4'500);
    Test::TestClock::settle();
    QCOMPARE(card.countdown(), "4s");
    until = std::nullopt;
    Test::TestClock::settle();
    QCOMPARE(card.countdown(), "0s");

    // Hidden, it books nothing.
    card.setShown(false, false);
    Test::TestClock::settle();
    QCOMPARE(clock.pendingTimers(), 0u);
}

void TestJoinCard::render()
{
    const double t = Test::evening();
    const QImage image = Test::picture(QSize(1920, 1080), [&](QPainter& p, QSizeF size) {
        Test::slide(p, size);
        JoinCard::paint(p, size, QStringLiteral("ABCD1234"), JoinMarkCode::digits(u"ABCD1234"), t,
                        QStringLiteral("29s"));
    });
    QVERIFY(Test::saveRender(image, QStringLiteral("venue-join-card.png")));
}

QTEST_MAIN(TestJoinCard)
#include "TestJoinCard.moc"
