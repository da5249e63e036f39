/*
 * Puts four kinds of overlay through the same fade, on a clock moved by hand so that no real time
 * passes. The data method gives each row a factory and its fade length, and the test builds the
 * overlay inside a plain widget. It then fades it in, probes three points for pointer hits, turns
 * the fade round midway and lets it run out.
 */
#include "Core/Tracked.h"
#include "Features/Venue/JoinCard.h"
#include "Features/Venue/JoinMark.h"
#include "Features/Venue/LostMark.h"
#include "Features/Venue/NameCard.h"
#include "TestClock.h"

#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace Zadizo;
using namespace std::chrono_literals;

using MakeOverlay = std::function<VenueOverlay*(Test::TestClock&, QWidget*)>;
// Lets the factory travel through the test's data table, which stores its cells as QVariant.
Q_DECLARE_METATYPE(MakeOverlay)

namespace {
Tracked<std::optional<QDateTime>> noDeadline;
} // namespace

class TestVenueOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fadesAndLetsThePointerThrough_data();
    void fadesAndLetsThePointerThrough();
};

void TestVenueOverlay::fadesAndLetsThePointerThrough_data()
{
    QTest::addColumn<MakeOverlay>("make");
    // The length of the whole fade. The test steps the clock in shares of it, so it has to match
    // the overlay's real timing.
    QTest::addColumn<double>("seconds");
    QTest::newRow("name card") << MakeOverlay([](Test::TestClock& c, QWidget* p) -> VenueOverlay* {
        auto* card = new NameCard(c, p);
        card->setName(QStringLiteral("Ada"));
        return card;
    }) << 0.3;
    QTest::newRow("join mark") << MakeOverlay([](Test::TestClock& c, QWidget* p) -> VenueOverlay* {
        return new JoinMark(c, p);
    }) << 0.15;
    QTest::newRow("lost mark") << MakeOverlay([](Test::TestClock& c, QWidget* p) -> VenueOverlay* {
        return new LostMark(c, p);
    }) << 0.2;
    QTest::newRow("join card") << MakeOverlay([](Test::TestClock& c, QWidget* p) -> VenueOverlay* {
        return new JoinCard(noDeadline, c, p);
    }) << 0.2;
}

void TestVenueOverlay::fadesAndLetsThePointerThrough()
{
    QFETCH(MakeOverlay, make);
    QFETCH(double, seconds);
    Test::TestClock clock;
    QWidget venue;
    venue.resize(1280, 720);
    VenueOverlay* overlay = make(clock, &venue);
    overlay->resize(venue.size());
    venue.show();
    Test::TestClock::settle();
    QVERIFY(!overlay->isVisible());

    const auto part = [&](double share) {
        return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds * share));
    };
    overlay->setShown(true);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->opacity(), 0.0);
    clock.advance(part(0.5));
    QVERIFY2(overlay->opacity() > 0.3 && overlay->opacity() < 0.7,
             qPrintable(QString::number(overlay->opacity())));
    // 0.5 and 0.6 make 1.1 fades, so rounding in part() cannot leave it short of full opacity.
    clock.advance(part(0.6));
    QCOMPARE(overlay->opacity(), 1.0);

    // Clicks anywhere on it go to what lies beneath.
    for (const QPoint at : {QPoint(100, 680), QPoint(640, 360), QPoint(1200, 60)})
        QCOMPARE(venue.childAt(at), nullptr);

    // Turning back midway starts from where it stands, and it ends hidden.
    overlay->setShown(false);
    clock.advance(part(0.5));
    // No time passes before the next check, so a fade restarting from 0 or 1 would miss the band.
    overlay->setShown(true);
    QVERIFY(overlay->opacity() > 0.3 && overlay->opacity() < 0.7);
    overlay->setShown(false);
    clock.advance(part(1.1));
    QCOMPARE(overlay->opacity(), 0.0);
    QVERIFY(!overlay->isVisible());
}

QTEST_MAIN(TestVenueOverlay)
#include "TestVenueOverlay.moc"
