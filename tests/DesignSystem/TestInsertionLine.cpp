/*
 * Places an insertion line between two fixed rows in a shown list, then checks its geometry and
 * its pixels. The line must take 2 of layout height yet be drawn 1 higher than its slot.
 */
#include "DesignSystem/InsertionLine.h"
#include "DesignSystem/Theme.h"
#include "WidgetProbe.h"

#include <QTest>
#include <QVBoxLayout>

using namespace Zadizo;

class TestInsertionLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void straddlesTheEdgeBetweenRows();
};

void TestInsertionLine::straddlesTheEdgeBetweenRows()
{
    QWidget list;
    auto* layout = new QVBoxLayout(&list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* above = new QWidget;
    above->setFixedHeight(40);
    auto* line = new InsertionLine;
    auto* below = new QWidget;
    below->setFixedHeight(40);
    layout->addWidget(above);
    layout->addWidget(line);
    layout->addWidget(below);
    // The height is exactly 40 + 2 + 40, so the layout has no spare space that could shift the
    // rows.
    list.resize(200, 82);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Two rows of layout space at 40..41, drawn at 39..40: across the first row's bottom edge.
    QCOMPARE(below->geometry().top(), 42);
    QCOMPARE(line->geometry(), QRect(0, 39, 200, 2));
    const QImage image = Test::render(line);
    // The ink is inset by 12 at both ends: in a width of 200 it covers columns 12 to 187, and
    // columns 11 and 188 stay clear.
    QVERIFY(Test::distance(image.pixelColor(12, 0), Theme::ink) <= 2);
    QVERIFY(Test::distance(image.pixelColor(187, 1), Theme::ink) <= 2);
    QCOMPARE(image.pixelColor(11, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(188, 1).alpha(), 0);
}

QTEST_MAIN(TestInsertionLine)
#include "TestInsertionLine.moc"
