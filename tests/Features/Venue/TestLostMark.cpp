/*
 * Checks the reconnecting pill by its layout and by its painted pixels, then the lost mark, which
 * sets that pill in the top right corner below a bar across the venue's top edge. The pill is
 * painted on a plain grey ground and the expected colours are sought inside the rectangles its
 * layout reports, so layout and painting must agree. The last test saves the mark over a slide and
 * as the venue view paints it for a lost feed.
 */
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"
#include "Features/Venue/LostMark.h"
#include "Features/Venue/ReconnectingPill.h"
#include "Features/Venue/VenueView.h"
#include "VenueRender.h"
#include "WidgetProbe.h"

#include <QFontMetricsF>
#include <QTest>

using namespace Zadizo;
using Place = ReconnectingPill::Place;

Q_DECLARE_METATYPE(Place)

namespace {

// Mid-grey leaves room to get darker, so a shadow shows as a drop in lightness. The expected
// capsule colour on the holding screen is mixed with this same ground, so painting and expectation
// must keep sharing it.
const QColor ground(0x80, 0x80, 0x80);

// Pixels in the rectangle within a few steps of the colour.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour)
{
    int count = 0;
    // QRect's bottom and right are its last row and column, not one past them, so both loops
    // include their end.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += Test::distance(image.pixelColor(x, y), colour) <= 8;
    return count;
}

} // namespace

class TestLostMark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pillLooks_data();
    void pillLooks();
    void emptyNameKeepsItsBlank();
    void longNameShrinksThenCuts();
    void markGeometry_data();
    void markGeometry();
    void render();
};

void TestLostMark::pillLooks_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<double>("height");
    QTest::addColumn<QColor>("capsule");
    QTest::addColumn<QColor>("content");
    QTest::addColumn<bool>("shadow");
    QTest::newRow("over a frozen picture")
        << Place::overFeed << 44.0 << QColor(Theme::ink) << QColor(Theme::inkOnInk) << true;
    QTest::newRow("on the holding screen")
        << Place::onHolding << 52.0 << Test::over(Theme::fillControl, ground) << QColor(Theme::ink) << false;
}

void TestLostMark::pillLooks()
{
    QFETCH(Place, place);
    QFETCH(double, height);
    QFETCH(QColor, capsule);
    QFETCH(QColor, content);
    QFETCH(bool, shadow);
    const ReconnectingPill::Layout pill = ReconnectingPill::layout(QStringLiteral("Ada"), 1, place, 1000);
    QCOMPARE(pill.size.height(), height);
    QCOMPARE(pill.shown, "Reconnecting Ada");
    const QPointF at(40, 40);
    const QImage image = Test::picture(
        QSize(600, 200), [&](QPainter& p, QSizeF) { ReconnectingPill::paint(p, pill, at); }, ground);

    // The layout's size has no position of its own; shifting it by the paint position gives the
    // capsule's pixels, widened to whole ones.
    const QRect body = QRectF(at, pill.size).toAlignedRect();
    // The capsule's fill, between its rounded end and the symbol.
    QCOMPARE(Test::distance(image.pixelColor(body.left() + 12, body.center().y()), capsule) <= 2, true);
    // Symbol and text in the content colour.
    QVERIFY(pixelsNear(image, pill.symbol.translated(at).toAlignedRect(), content) > 20);
    // Antialiased edges blend with the capsule and miss the colour, so a minimum count is asked
    // for instead of a filled rectangle.
    QVERIFY(pixelsNear(image, pill.textRect.translated(at).toAlignedRect(), content) > 100);
    // A shadow falls below the capsule only over the picture.
    const QColor below = image.pixelColor(body.center().x(), body.bottom() + 6);
    // The check works both ways: over a picture the ground six pixels below the capsule must be
    // more than 10 steps darker, and on the holding screen it must not be.
    QCOMPARE(below.lightness() < ground.lightness() - 10, shadow);
}

void TestLostMark::emptyNameKeepsItsBlank()
{
    const ReconnectingPill::Layout pill = ReconnectingPill::layout(QString(), 1, Place::overFeed, 1000);
    QCOMPARE(pill.shown, "Reconnecting ");
    const QFontMetricsF metrics(pill.text.font());
    QCOMPARE(pill.textRect.width(), metrics.horizontalAdvance(QStringLiteral("Reconnecting ")));
    // Makes sure the blank really takes up width; if the font metrics ignored a trailing space,
    // the comparison above would hold without it.
    QVERIFY(pill.textRect.width() > metrics.horizontalAdvance(QStringLiteral("Reconnecting")));
}

void TestLostMark::longNameShrinksThenCuts()
{
    const double room = 500;
    const ReconnectingPill::Layout smaller = ReconnectingPill::layout(
        QStringLiteral("Ada Augusta King, Countess of Lovelace"), 1, Place::overFeed, room);
    QVERIFY(!smaller.text.cut());
    // Shrinking is tried before cutting: this name fits in 500 at a scale between 0.6 and 1, so
    // its text stays whole. Only the text shrinks, and the capsule keeps its full height of 44.
    QVERIFY(smaller.text.scale() < 1 && smaller.text.scale() >= 0.6);
    QVERIFY(smaller.size.width() <= room);
    QCOMPARE(smaller.size.height(), 44.0);

    // This name is too long even at the smallest scale, so the text is held at that scale and its
    // end gives way to an ellipsis, while the prefix and the start of the name stay readable.
    const ReconnectingPill::Layout cut = ReconnectingPill::layout(
        QStringLiteral("Ada Augusta King, Countess of Lovelace, of the Analytical Engine"), 1,
        Place::onHolding, room);
    QVERIFY(cut.text.cut());
    QCOMPARE(cut.text.font().pixelSize(), 14); // 60 % of 22, to the whole pixel above
    QVERIFY(cut.shown.startsWith("Reconnecting Ada"));
    QVERIFY(cut.shown.endsWith(u'…'));
    QVERIFY(cut.size.width() <= room);
    QCOMPARE(cut.size.height(), 52.0);
}

void TestLostMark::markGeometry_data()
{
    Test::addVenueSizes({1280, 1920});
}

void TestLostMark::markGeometry()
{
    QFETCH(QSizeF, size);
    // Lengths grow with the venue's width. At 1920 wide k is 1.5, so the bar is 9 high, the pill
    // 66 high, 60 from the right edge and 48 from the top, with text of 33 pixels.
    const double k = size.width() / 1280;
    const LostMark::Layout l = LostMark::layout(QStringLiteral("Ada"), size);
    QCOMPARE(l.bar, QRectF(0, 0, size.width(), 6 * k));
    QCOMPARE(l.pill.size.height(), 44 * k);
    QCOMPARE(l.pillAt.x() + l.pill.size.width(), size.width() - 40 * k);
    QCOMPARE(l.pillAt.y(), 32 * k);
    QCOMPARE(l.pill.text.font().pixelSize(), qRound(22 * k));
}

void TestLostMark::render()
{
    const QImage image = Test::picture(QSize(1920, 1080), [](QPainter& p, QSizeF size) {
        Test::slide(p, size);
        LostMark::paint(p, size, QStringLiteral("Ada Lovelace"));
    });
    // At this size the bar is 9 pixels high and the pill starts 48 down, so the point (960, 2) can
    // only show the bar.
    QVERIFY(Test::distance(image.pixelColor(960, 2), Theme::ink) <= 1);
    QVERIFY(Test::saveRender(image, QStringLiteral("venue-lost-mark.png")));

    // The venue view's stand-in for a frozen picture carries the same mark.
    const QImage standIn = Test::picture(QSize(1920, 1080), [](QPainter& p, QSizeF size) {
        VenueView::paint(p, size,
                         VenueScene::feed(VenueScene::Feed::stream, QStringLiteral("Ada Lovelace"), true),
                         Test::evening());
    });
    QVERIFY(Test::distance(standIn.pixelColor(960, 2), Theme::ink) <= 1);
    QVERIFY(Test::saveRender(standIn, QStringLiteral("venue-feed-stand-in-lost.png")));
}

QTEST_MAIN(TestLostMark)
#include "TestLostMark.moc"
