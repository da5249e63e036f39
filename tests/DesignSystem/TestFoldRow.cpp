/*
 * Checks the header row of a foldable list in its two forms: with a count it shows a pill, without
 * one a quieter title and a hairline. Layout and colours are read from the row's accessors and
 * from rendered pixels, hovering is simulated through the probe helpers, and clicks go to a row in
 * a shown window.
 */
#include "DesignSystem/CountPill.h"
#include "DesignSystem/FoldRow.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"
#include "WidgetProbe.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

using namespace Zadizo;

namespace {

// Columns holding any ink, scanning one pixel row.
QList<int> inkedColumns(const QImage& image, int y)
{
    // Filled from left to right, so the last entry is the rightmost inked column. Translucent
    // pixels count too, which the hairline may need.
    QList<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0)
            xs.append(x);
    return xs;
}

} // namespace

class TestFoldRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withCountAPillWithoutOneAHairline();
    void hoverBrightensOnlyTheQuietHeader();
    void clickCallsTheActionWhereverItLands();
    void longTitleKeepsItsWidth();
};

void TestFoldRow::withCountAPillWithoutOneAHairline()
{
    // A count of 0 still gets a pill; only an absent count makes the header quiet.
    FoldRow counted(QStringLiteral("Queue"), true, 0);
    counted.resize(300, 28);
    FoldRow quiet(QStringLiteral("Earlier"), false, std::nullopt);
    quiet.resize(300, 28);
    QCOMPARE(counted.sizeHint().height(), 28);
    QCOMPARE(counted.trailingInset(), 12.0);
    QCOMPARE(quiet.trailingInset(), 8.0);
    QCOMPARE(counted.chevron(), QStringLiteral("chevron.down"));
    QCOMPARE(quiet.chevron(), QStringLiteral("chevron.right"));

    // The pill starts 12 in, in ink; the quiet header has none there but a hairline that ends 8 before
    // the trailing edge.
    const QImage withPill = Test::render(&counted);
    // Row 14 is the middle of the 28 pixel height, and column 14 lies two pixels inside the pill.
    QVERIFY(Test::distance(withPill.pixelColor(14, 14), Theme::ink) <= 2);
    // Nothing is painted here, so a counted row has neither a hairline nor a background of its
    // own.
    QCOMPARE(withPill.pixelColor(280, 14).alpha(), 0);
    const QImage withRule = Test::render(&quiet);
    const QList<int> rule = inkedColumns(withRule, 14);
    QVERIFY(!rule.isEmpty());
    // Columns count from 0, so in a width of 300 with 8 left free the last inked one is 291.
    QCOMPARE(rule.last(), 300 - 8 - 1);
    QVERIFY(Test::distance(withRule.pixelColor(250, 14), Theme::lineHairline) <= 2);
}

void TestFoldRow::hoverBrightensOnlyTheQuietHeader()
{
    FoldRow quiet(QStringLiteral("Earlier"), false, std::nullopt);
    FoldRow counted(QStringLiteral("Queue"), false, 4);
    QCOMPARE(quiet.titleColor(), Theme::text3);
    QCOMPARE(quiet.chevronColor(), Theme::text3);
    Test::hover(&quiet);
    Test::hover(&counted);
    QCOMPARE(quiet.titleColor(), Theme::text2);
    QCOMPARE(quiet.chevronColor(), Theme::text2);
    // The counted title has the strongest text colour even under the pointer, where the quiet one
    // only rises to the second.
    QCOMPARE(counted.titleColor(), Theme::text1);
    QCOMPARE(counted.chevronColor(), Theme::text2);
    Test::unhover(&quiet);
    QCOMPARE(quiet.titleColor(), Theme::text3);
}

void TestFoldRow::clickCallsTheActionWhereverItLands()
{
    QWidget window;
    // The window owns the row and deletes it at the end of the test.
    auto* fold = new FoldRow(QStringLiteral("Invited"), false, 2, &window);
    fold->setGeometry(0, 0, 300, 28);
    window.resize(300, 28);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(fold, &QAbstractButton::clicked);
    // Near the first corner, in the middle and on the very last pixel of a 300 by 28 row, so the
    // whole area has to react and not just the title or chevron.
    for (QPoint at : {QPoint(2, 2), QPoint(200, 14), QPoint(299, 27)})
        QTest::mouseClick(fold, Qt::LeftButton, {}, at);
    QCOMPARE(clicked.size(), 3);
    // Clicking a header must not take the keyboard focus away from another widget.
    QCOMPARE(fold->focusPolicy(), Qt::NoFocus);
}

void TestFoldRow::longTitleKeepsItsWidth()
{
    const QString shortTitle = QStringLiteral("Queue");
    const QString longTitle = QStringLiteral("Presenters who asked to join during the last break");
    FoldRow a(shortTitle, true, 3);
    FoldRow b(longTitle, true, 3);
    const QFont font = Styling::font(Theme::bodyMedium);
    const double grown =
        QFontMetricsF(font).horizontalAdvance(longTitle) - QFontMetricsF(font).horizontalAdvance(shortTitle);
    // Chevron, pill and margins are the same in both rows and cancel out, which leaves the
    // difference between the titles. The one pixel allows for rounding to whole sizes.
    QVERIFY(std::abs(b.sizeHint().width() - a.sizeHint().width() - grown) <= 1);
    // A count of another width widens only the pill.
    FoldRow negative(shortTitle, true, -12);
    // Negative counts are shown as they are, with a plain hyphen, and not raised to zero.
    QCOMPARE(CountPill::textFor(-12), QStringLiteral("-12"));
    QVERIFY(negative.sizeHint().width() > a.sizeHint().width());
}

QTEST_MAIN(TestFoldRow)
#include "TestFoldRow.moc"
