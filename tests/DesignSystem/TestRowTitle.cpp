/*
 * Checks how RowTitle shows one or two lines. Each row of a data table goes through one test body,
 * which builds the widget and compares its colours, font and heights. Whether the optional holds a
 * value, not whether its text is empty, decides if there is a second line.
 */
#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QTest>

using namespace Zadizo;

class TestRowTitle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesAndColours_data();
    void linesAndColours();
};

void TestRowTitle::linesAndColours_data()
{
    QTest::addColumn<std::optional<QString>>("subtitle");
    QTest::addColumn<bool>("dimmed");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QColor>("titleColour");
    QTest::addColumn<QColor>("subtitleColour");
    // The subtitle colour stays invalid here, as the body compares it only when two lines are
    // expected.
    QTest::newRow("title only") << std::optional<QString>() << false << 1 << Theme::text1 << QColor();
    QTest::newRow("empty subtitle still a line")
        << std::optional<QString>(QString()) << false << 2 << Theme::text1 << Theme::text2;
    QTest::newRow("dimmed") << std::optional<QString>(QStringLiteral("Waiting")) << true << 2 << Theme::text2
                            << Theme::text3;
}

void TestRowTitle::linesAndColours()
{
    QFETCH(std::optional<QString>, subtitle);
    QFETCH(bool, dimmed);
    QFETCH(int, lines);
    QFETCH(QColor, titleColour);
    QFETCH(QColor, subtitleColour);
    RowTitle title(QStringLiteral("Ada Lovelace"), subtitle, Theme::title, dimmed);
    QCOMPARE(title.titleLine()->color(), titleColour);
    QCOMPARE(title.titleLine()->textFont().weight(), Styling::font(Theme::title).weight());
    QCOMPARE(title.subtitleLine() != nullptr, lines == 2);
    const int titleHeight = title.titleLine()->sizeHint().height();
    if (lines == 2) {
        QCOMPARE(title.subtitleLine()->color(), subtitleColour);
        QCOMPARE(title.subtitleLine()->textFont().pixelSize(), 11);
        // The sum has to match exactly, so any spacing between the lines or margin around them
        // would fail here.
        QCOMPARE(title.sizeHint().height(), titleHeight + title.subtitleLine()->sizeHint().height());
    } else {
        QCOMPARE(title.sizeHint().height(), titleHeight);
    }
}

QTEST_MAIN(TestRowTitle)
#include "TestRowTitle.moc"
