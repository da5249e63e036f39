/*
 * Builds panel groups from rows, then checks where the layout puts the items and how the card
 * behind them is painted. Three rows cover the cases of a lone item, items pushed apart and an
 * item that is too wide. Item positions are relative to their row, and row positions to the group.
 */
#include "DesignSystem/GroupLabel.h"
#include "DesignSystem/PanelGroup.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/Theme.h"
#include "WidgetProbe.h"

#include <QLabel>
#include <QTest>

using namespace Zadizo;

namespace {

// The block has no parent when returned; the row it is added to takes it over.
QWidget* block(int width, int height)
{
    auto* w = new QWidget;
    w->setFixedSize(width, height);
    return w;
}

} // namespace

class TestPanelRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsSitBetweenTheGuttersAtTheRowsHeight();
    void groupPadsItsRowsAndDrawsTheCard();
};

void TestPanelRow::itemsSitBetweenTheGuttersAtTheRowsHeight()
{
    PanelGroup group;
    // Centred without a stretch; pushed apart with one; too wide keeps the height.
    auto* centred = new PanelRow(Theme::rowHeight, Theme::rowGutter);
    auto* a = block(20, 20);
    centred->addWidget(a);
    auto* apart = new PanelRow(Theme::compactRowHeight, 8);
    auto* lead = block(20, 10);
    auto* trail = block(30, 10);
    apart->addWidget(lead);
    apart->addStretch();
    apart->addWidget(trail);
    auto* crowded = new PanelRow(Theme::quietRowHeight, Theme::rowGutter);
    auto* label = new QLabel(QStringLiteral("A label much wider than the whole of the group it sits in"));
    label->setMinimumWidth(0);
    // Ignoring the label's preferred width lets the row squeeze it instead of growing to fit the
    // text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    crowded->addWidget(label, 1);
    for (QWidget* row :
         {static_cast<QWidget*>(centred), static_cast<QWidget*>(apart), static_cast<QWidget*>(crowded)})
        group.addRow(row);
    group.resize(200, group.sizeHint().height());
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));

    // The row starts 8 down, below the group's top padding, and spans the full width, because the
    // gutters lie inside the row.
    QCOMPARE(centred->geometry(), QRect(0, 8, 200, 40));
    // (200 - 20) / 2 = 90 across and (40 - 20) / 2 = 10 down.
    QCOMPARE(a->geometry(), QRect(90, 10, 20, 20));
    QCOMPARE(apart->height(), 32);
    QCOMPARE(lead->geometry().topLeft(), QPoint(8, 11));
    // QRect::right() is the last column inside the rectangle, hence the extra 1.
    QCOMPARE(trail->geometry().right(), 200 - 8 - 1);
    QCOMPARE(crowded->height(), 28);
    QCOMPARE(label->geometry().left(), 12);
    QCOMPARE(label->geometry().right(), 200 - 12 - 1);
    // The sum leaves no room for spacing between rows.
    QCOMPARE(group.height(), 8 + 40 + 32 + 28 + 8);

    GroupLabel section(QStringLiteral("<i>Launch</i>"));
    QCOMPARE(section.height(), 32);
    QCOMPARE(section.label()->textFormat(), Qt::PlainText);
}

void TestPanelRow::groupPadsItsRowsAndDrawsTheCard()
{
    PanelGroup group;
    group.addRow(new PanelRow(Theme::rowHeight, Theme::rowGutter));
    // One row of 40 with 8 of padding above and below.
    group.resize(200, 56);
    const QImage card = Test::render(&group);
    QVERIFY(Test::distance(card.pixelColor(100, 28), Theme::bgRaised) <= 1);
    // At x = 12 the corner's curve has ended, so the card must already be filled right under its
    // top edge.
    QVERIFY(Test::distance(card.pixelColor(12, 1), Theme::bgRaised) <= 1);
    // Rounded corners of radius 12: the very corner is outside the card.
    QCOMPARE(card.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(card.pixelColor(199, 55).alpha(), 0);
}

QTEST_MAIN(TestPanelRow)
#include "TestPanelRow.moc"
