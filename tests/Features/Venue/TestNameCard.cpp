/*
 * Checks where NameCard places a name on the venue picture, how it fits a long one and how the
 * painted card looks. The tests ask NameCard::layout for the geometry, and the render test uses
 * that same geometry to find the pixels to sample in what NameCard::paint drew. Distances are
 * written for a width of 1280 and scale with the actual width.
 */
#include "DesignSystem/Theme.h"
#include "Features/Venue/NameCard.h"
#include "VenueRender.h"
#include "WidgetProbe.h"

#include <QTest>

using namespace Zadizo;

class TestNameCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capsuleInTheBottomLeadingCorner_data();
    void capsuleInTheBottomLeadingCorner();
    void longNameShrinksThenCuts();
    void render();
};

void TestNameCard::capsuleInTheBottomLeadingCorner_data()
{
    // This helper also supplies the "size" column that the test fetches.
    Test::addVenueSizes({1280, 1920});
}

void TestNameCard::capsuleInTheBottomLeadingCorner()
{
    QFETCH(QSizeF, size);
    // At a width of 1920, k is 1.5: the margin of 56 becomes 84, the height of 44 becomes 66 and
    // the font size of 22 becomes 33.
    const double k = size.width() / 1280;
    const NameCard::Layout l = NameCard::layout(QStringLiteral("Ada Lovelace"), size);
    QCOMPARE(l.capsule.left(), 56 * k);
    QCOMPARE(l.capsule.bottom(), size.height() - 56 * k);
    QCOMPARE(l.capsule.height(), 44 * k);
    QCOMPARE(l.name.rect.left(), l.capsule.left() + 20 * k);
    QCOMPARE(l.capsule.right(), l.name.rect.right() + 20 * k);
    QCOMPARE(l.name.text.lines(), QStringList{"Ada Lovelace"});
    QCOMPARE(l.name.text.font().pixelSize(), qRound(22 * k));
}

void TestNameCard::longNameShrinksThenCuts()
{
    const QSizeF size(1280, 720);
    const QString name =
        QStringLiteral("Ada Augusta King, Countess of Lovelace, mathematician, translator and "
                       "author of the first published program for the Analytical Engine");
    const NameCard::Layout smaller = NameCard::layout(name, size);
    QVERIFY(!smaller.name.text.cut());
    // A name too wide at full size is first scaled down, to no less than 0.6, and stays whole.
    QVERIFY(smaller.name.text.scale() < 1 && smaller.name.text.scale() >= 0.6);
    // The right edge keeps the same margin of 56 as the left, so the capsule may reach x = 1224.
    QVERIFY(smaller.capsule.right() <= size.width() - 56);

    // The longer name no longer fits even at the smallest scale, so it is cut, still on one line.
    const NameCard::Layout cut =
        NameCard::layout(name + ", with notes on the engine's many uses beyond number", size);
    QVERIFY(cut.name.text.cut());
    QCOMPARE(cut.name.text.lines().size(), 1);
    QVERIFY(cut.capsule.right() <= size.width() - 56);
}

void TestNameCard::render()
{
    const QImage image = Test::picture(QSize(1920, 1080), [](QPainter& p, QSizeF size) {
        Test::slide(p, size);
        NameCard::paint(p, size, QStringLiteral("Ada Lovelace"));
    });
    // Must use the same name and size as the painting above, or the samples would miss the card.
    const NameCard::Layout l = NameCard::layout(QStringLiteral("Ada Lovelace"), QSizeF(1920, 1080));
    // Black inside the edge, the edge a faint line, a shadow below it.
    QVERIFY(Test::distance(image.pixelColor(l.capsule.center().toPoint() - QPoint(0, 10)), Theme::bgBase) <=
            1);
    // The capsule is 66 high here, so this point is 33 + 6 = 39 below its centre, 6 pixels outside
    // the bottom edge.
    const QColor below =
        image.pixelColor(l.capsule.center().toPoint() + QPoint(0, l.capsule.height() / 2 + 6));
    QVERIFY(below.lightness() < QColor(0x3a, 0x3f, 0x48).lightness());
    QVERIFY(Test::saveRender(image, QStringLiteral("venue-name-card.png")));
}

// Laying out text needs fonts, and so a GUI application.
QTEST_MAIN(TestNameCard)
#include "TestNameCard.moc"
