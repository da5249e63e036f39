/*
 * Renders one dot in both states and probes single pixels: a filled centre while on, then an empty
 * centre with a visible edge once the same widget is switched off.
 */
#include "DesignSystem/StatusDot.h"
#include "DesignSystem/Theme.h"
#include "WidgetProbe.h"

#include <QTest>

using namespace Zadizo;

class TestStatusDot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offIsAHollowRingInsideSixPoints();
};

void TestStatusDot::offIsAHollowRingInsideSixPoints()
{
    StatusDot dot(true);
    QCOMPARE(dot.size(), QSize(6, 6));
    QVERIFY(Test::distance(Test::render(&dot).pixelColor(3, 3), Theme::on) <= 2);
    dot.setOn(false);
    const QImage ring = Test::render(&dot);
    // The centre stays transparent; the ring reaches the frame's edge without being cut.
    QCOMPARE(ring.pixelColor(2, 2).alpha() + ring.pixelColor(3, 3).alpha(), 0);
    const QColor edge = ring.pixelColor(0, 3);
    QVERIFY(edge.alpha() > 150);
    // Rebuilding the colour from its three channels drops the partial alpha, which distance()
    // would count.
    QVERIFY(Test::distance(QColor(edge.red(), edge.green(), edge.blue()), Theme::text3) <= 12);
}

QTEST_MAIN(TestStatusDot)
#include "TestStatusDot.moc"
