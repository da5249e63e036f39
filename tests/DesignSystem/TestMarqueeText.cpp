/*
 * Tests a label that scrolls its text while hovered if the text is too wide, using a hand-driven
 * clock so that each offset is exact. The offset arithmetic is checked alone from a data table,
 * then through the widget by hovering, advancing the clock and leaving. Other tests render the
 * widget and measure the alpha of its ink by columns to find the fade, the gap and the second
 * copy. Size comes before hover throughout, because whether the text is truncated depends on the
 * width the widget has been given.
 */
#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"
#include "TestClock.h"
#include "WidgetProbe.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

#include <chrono>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

// The strongest ink in a band of columns.
int inkIn(const QImage& image, int fromX, int toX)
{
    // The result is an alpha from 0 to 255, and 0 means the band is empty. The column toX itself
    // is not included.
    int strongest = 0;
    for (int x = fromX; x < toX; ++x)
        for (int y = 0; y < image.height(); ++y)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    return strongest;
}

} // namespace

class TestMarqueeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offsetLoopsSeamlessly_data();
    void offsetLoopsSeamlessly();
    void hoveredTruncatedTextScrollsAndLeavingResets();
    void textThatFitsNeverScrollsNorFades();
    void truncatedTextFadesAtTheTrailingEdge();
    void notTruncatedBeforeFirstLayout();
    void markupIsShownAsText();
};

void TestMarqueeText::offsetLoopsSeamlessly_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("fullWidth");
    QTest::addColumn<double>("offset");
    QTest::newRow("start") << 0.0 << 100.0 << 0.0;
    QTest::newRow("one second") << 1.0 << 100.0 << 32.0;
    // The text moves 32 per second, and one loop is the text's width plus a gap of 40. After 4 s
    // the offset is 128, still short of 140.
    QTest::newRow("just before the wrap") << 4.0 << 100.0 << 128.0;
    // 4.375 × 32 = 140, exactly one loop, so the offset is 0 again.
    QTest::newRow("wraps at 140") << 4.375 << 100.0 << 0.0;
    // 5.375 × 32 = 172, and 172 - 140 = 32.
    QTest::newRow("second loop") << 5.375 << 100.0 << 32.0;
    QTest::newRow("200 wide loops in 7.5 s") << 7.5 << 200.0 << 0.0;
    QTest::newRow("empty text, period of the gap") << 1.0 << 0.0 << 32.0;
    // A width of -40 cancels the gap and leaves a loop length of 0, which must give 0 and not a
    // division by zero.
    QTest::newRow("no period") << 3.0 << -40.0 << 0.0;
}

void TestMarqueeText::offsetLoopsSeamlessly()
{
    QFETCH(double, seconds);
    QFETCH(double, fullWidth);
    QFETCH(double, offset);
    QVERIFY(std::abs(MarqueeText::offsetAfter(seconds, fullWidth) - offset) < 1e-9);
}

void TestMarqueeText::hoveredTruncatedTextScrollsAndLeavingResets()
{
    Test::TestClock clock;
    MarqueeText text(QStringLiteral("Katherine Johnson-Van Der Berg"), Theme::row, Theme::text1, clock);
    text.resize(60, text.sizeHint().height());
    text.show();
    QVERIFY(text.truncated());
    QCOMPARE(text.shownWidth(), 60.0);
    const double period = text.fullWidth() + MarqueeText::gap;

    QCOMPARE(clock.pendingTimers(), 0u); // idle titles schedule no frames
    Test::hover(&text);
    QVERIFY(text.scrolling());
    QCOMPARE(text.offset(), 0.0);
    clock.advance(500ms);
    // Half a second at 32 per second.
    QVERIFY(std::abs(text.offset() - 16.0) < 1e-6);
    QVERIFY(clock.pendingTimers() > 0);
    // Frames follow each other while it scrolls.
    const auto frame = clock.advanceToNext();
    QVERIFY(frame && *frame <= 20ms);

    // Through the wrap: one period after the start the offset is back near 0.
    clock.advance(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(period / 32.0)) -
                  500ms - *frame);
    // The duration is cut to whole clock ticks, so the offset may land a hair before the wrap,
    // close to the full period, or just after it, close to 0. Both count as the wrap.
    QVERIFY2(text.offset() < 1e-6 || text.offset() > period - 1e-6,
             qPrintable(QString::number(text.offset())));

    Test::unhover(&text);
    QVERIFY(!text.scrolling());
    QCOMPARE(text.offset(), 0.0);
    // Running the clock on shows that no frame scheduled earlier starts the chain again.
    clock.advance(1s);
    QCOMPARE(clock.pendingTimers(), 0u);

    // Coming back starts again from the beginning.
    Test::hover(&text);
    QCOMPARE(text.offset(), 0.0);
    clock.advance(250ms);
    QVERIFY(std::abs(text.offset() - 8.0) < 1e-6);
}

void TestMarqueeText::textThatFitsNeverScrollsNorFades()
{
    Test::TestClock clock;
    // The empty string is tried as well, since it has a loop length of its own, the gap, and must
    // still not scroll.
    for (const QString& s : {QStringLiteral("Ann"), QString()}) {
        MarqueeText text(s, Theme::row, Theme::text1, clock);
        text.resize(200, text.sizeHint().height());
        text.show();
        QVERIFY(!text.truncated());
        Test::hover(&text);
        QVERIFY(!text.scrolling());
        clock.advance(1s);
        QCOMPARE(text.offset(), 0.0);
        QCOMPARE(clock.pendingTimers(), 0u);
    }
    MarqueeText fitting(QStringLiteral("MMMM"), Theme::row, Theme::text1, clock);
    // Exactly the preferred size, the tightest width at which the text still counts as fitting.
    fitting.resize(fitting.sizeHint());
    fitting.show();
    QVERIFY(!fitting.truncated());
    const QImage image = Test::render(&fitting);
    // The last letter is drawn at full strength up to its edge.
    QVERIFY(inkIn(image, image.width() - 4, image.width()) > 200);
}

void TestMarqueeText::truncatedTextFadesAtTheTrailingEdge()
{
    Test::TestClock clock;
    MarqueeText text(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM"), Theme::row, Theme::text1, clock);
    text.resize(100, text.sizeHint().height());
    text.show();
    QVERIFY(text.truncated());
    const QImage image = Test::render(&text);
    const int solid = inkIn(image, 40, 60);
    QVERIFY(solid > 200);
    QVERIFY(inkIn(image, 99, 100) < solid / 8);
    // These columns lie about 8 from the right edge, where the ink must be between a quarter and
    // three quarters of full strength. That tells a gradual fade from a hard cut.
    const int halfway = inkIn(image, 91, 93);
    QVERIFY2(halfway > solid / 4 && halfway < solid * 3 / 4, qPrintable(QString::number(halfway)));

    // While scrolling, the second copy follows the gap and the fade stays.
    Test::hover(&text);
    const double toSecondCopy = (text.fullWidth() + MarqueeText::gap) / MarqueeText::speed;
    // Stopping half a second early leaves the second copy 0.5 × 32 = 16 short of the left edge.
    // The first copy ended 40 before it, at -24, so it is out of view.
    clock.advance(
        std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(toSecondCopy - 0.5)));
    // Now the second copy starts 16 in from the left; before it lies the gap.
    const QImage scrolled = Test::render(&text);
    QCOMPARE(inkIn(scrolled, 0, 14), 0);
    QVERIFY(inkIn(scrolled, 18, 40) > 200);
    QVERIFY(inkIn(scrolled, 99, 100) < solid / 8);
}

void TestMarqueeText::notTruncatedBeforeFirstLayout()
{
    Test::TestClock clock;
    MarqueeText text(QStringLiteral("A title far too long for any row"), Theme::row, Theme::text1, clock);
    // Nothing has sized the widget yet. A shown width of 0 has to mean "not known", or any title
    // would count as truncated.
    QCOMPARE(text.shownWidth(), 0.0);
    QVERIFY(!text.truncated());
    Test::hover(&text);
    QVERIFY(!text.scrolling());
}

void TestMarqueeText::markupIsShownAsText()
{
    const QString markup = QStringLiteral("<b>Ann</b> &amp; <i>Bo</i>");
    Test::TestClock clock;
    MarqueeText text(markup, Theme::row, Theme::text1, clock);
    text.resize(text.sizeHint());
    text.show();
    const QFont font = Styling::font(Theme::row);
    // The width is that of the raw string, with tags and entities measured as ordinary characters.
    QCOMPARE(text.fullWidth(), QFontMetricsF(font).horizontalAdvance(markup));

    // The reference is painted by hand with the same font, pen and baseline, because the
    // comparison at the end allows no difference in any pixel.
    QImage expected(text.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        p.setFont(font);
        p.setPen(Theme::text1);
        const QFontMetricsF m(font);
        p.drawText(QPointF(0, (text.height() - m.height()) / 2 + m.ascent()), markup);
    }
    QCOMPARE(Test::render(&text), expected);
}

QTEST_MAIN(TestMarqueeText)
#include "TestMarqueeText.moc"
