#include "DesignSystem/PanelField.h"
#include "DesignSystem/Theme.h"
#include "TestClock.h"
#include "WidgetProbe.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <numbers>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

// A field laid out in a 320-wide window with 10 of room around it.
struct Host
{
    explicit Host(bool isInline, bool autofocus = false)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(10, 10, 10, 10);
        field = new PanelField(QStringLiteral("Search or invite"), autofocus, isInline, clock, &window);
        layout->addWidget(field);
        layout->addStretch();
        window.resize(320, 60);
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    double shift() const { return field->capsuleRect().x() - PanelField::margin; }

    Test::TestClock clock;
    QWidget window;
    PanelField* field;
};

double expectedShift(double from, double to, double seconds)
{
    const double value = from + (to - from) * std::min(1.0, seconds / PanelField::shakeSeconds);
    return std::sin(value * std::numbers::pi * 6) * 8;
}

} // namespace

class TestPanelField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shakeSwingsFrameByFrame_data();
    void shakeSwingsFrameByFrame();
    void marginsStayOutsideTheSwing();
    void returnSubmitsAndEscapeCancelsWithoutTouchingText();
    void autofocusAndBorder();
    void placeholderOnlyWhileEmpty();
};

void TestPanelField::shakeSwingsFrameByFrame_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::newRow("raised by one") << qint64(0) << qint64(1);
    QTest::newRow("raised by two") << qint64(0) << qint64(2);
    QTest::newRow("reset to zero") << qint64(3) << qint64(0);
}

void TestPanelField::shakeSwingsFrameByFrame()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    Host host(false);
    QVERIFY(host.show());
    host.field->setShake(from);
    host.clock.advance(1s);
    QCOMPARE(host.shift(), 0.0);

    host.field->setShake(to);
    const auto start = host.clock.elapsed();
    double lowest = 0, highest = 0;
    int frames = 0, swings = 0;
    double previous = 0;
    while (host.clock.advanceToNext()) {
        const double seconds = std::chrono::duration<double>(host.clock.elapsed() - start).count();
        const double shift = host.shift();
        QVERIFY2(std::abs(shift - expectedShift(double(from), double(to), seconds)) < 1e-6,
                 qPrintable(QStringLiteral("%1 s: %2").arg(seconds).arg(shift)));
        // The editor travels with the capsule; its text starts 12 in (the editor keeps 2 of its own).
        QCOMPARE(host.field->editor()->geometry().x(),
                 int(std::lround(host.field->capsuleRect().x() + 12 - 2)));
        lowest = std::min(lowest, shift);
        highest = std::max(highest, shift);
        if ((shift > 1 && previous < -1) || (shift < -1 && previous > 1))
            ++swings;
        if (std::abs(shift) > 1)
            previous = shift;
        ++frames;
        QVERIFY(seconds <= PanelField::shakeSeconds + 0.02);
    }
    // Frames came about every 16 ms, the amplitude reached 8 and it comes to rest where it started.
    QVERIFY2(frames >= 15, qPrintable(QString::number(frames)));
    QVERIFY(highest > 7 && lowest < -7);
    QVERIFY(highest <= 8 && lowest >= -8);
    QCOMPARE(host.shift(), 0.0);
    // Three periods per unit of change: about two reversals per period.
    const int units = int(std::abs(to - from));
    QVERIFY2(std::abs(swings - (6 * units - 1)) <= 1, qPrintable(QString::number(swings)));
}

void TestPanelField::marginsStayOutsideTheSwing()
{
    for (bool isInline : {false, true}) {
        Host host(isInline);
        QVERIFY(host.show());
        // Free-standing: 300 wide with the capsule 8 in from each side. Inline: the capsule is the
        // 300 offered, the widget reaching 8 further each side to draw the swing.
        const QRect expected = isInline ? QRect(2, 10, 316, 32) : QRect(10, 10, 300, 32);
        QCOMPARE(host.field->geometry(), expected);
        QCOMPARE(host.field->capsuleRect().width(), isInline ? 300.0 : 284.0);
        host.field->setShake(1);
        host.clock.advance(25ms); // the first crest, 8 to the right
        QVERIFY(std::abs(host.shift() - 8) < 1e-6);
        QCOMPARE(host.field->geometry(), expected);
        // At the crest the capsule's right edge is drawn inside the widget: nothing is cut off.
        const QImage image = Test::render(host.field);
        const int edgeX = int(host.field->capsuleRect().right()) - 1;
        QVERIFY(edgeX < image.width());
        QVERIFY(image.pixelColor(edgeX, 16).alpha() > 0);
    }
}

void TestPanelField::returnSubmitsAndEscapeCancelsWithoutTouchingText()
{
    Host host(false, true);
    QSignalSpy submitted(host.field, &PanelField::submitted);
    QSignalSpy cancelled(host.field, &PanelField::cancelled);
    QSignalSpy edited(host.field, &PanelField::textEdited);
    QVERIFY(host.show());
    QVERIFY(host.field->focused());
    QTest::keyClicks(host.field->editor(), QStringLiteral("ada"));
    QCOMPARE(edited.size(), 3);
    QCOMPARE(edited.last().at(0).toString(), QStringLiteral("ada"));
    QTest::keyClick(host.field->editor(), Qt::Key_Return);
    QCOMPARE(submitted.size(), 1);
    QTest::keyClick(host.field->editor(), Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(host.field->text(), QStringLiteral("ada"));
    QVERIFY(host.field->focused());
    // Text set by the caller is not an edit.
    host.field->setText(QString());
    QCOMPARE(edited.size(), 3);
}

void TestPanelField::autofocusAndBorder()
{
    for (bool autofocus : {false, true}) {
        Host host(false, autofocus);
        QVERIFY(host.show());
        QCOMPARE(host.field->focused(), autofocus);
        // The top edge of the capsule, in the middle.
        const QImage image = Test::render(host.field);
        const QColor border = image.pixelColor(image.width() / 2, 0);
        QVERIFY2(Test::distance(border, autofocus ? Theme::text3
                                                  : Test::over(Theme::lineControl, Theme::bgBase)) <= 3,
                 qPrintable(border.name(QColor::HexArgb)));
    }
}

void TestPanelField::placeholderOnlyWhileEmpty()
{
    Host host(false);
    QVERIFY(host.show());
    const QImage empty = Test::render(host.field);
    host.field->setText(QStringLiteral("Grace"));
    QVERIFY(Test::render(host.field) != empty);
    host.field->setText(QString());
    QCOMPARE(Test::render(host.field), empty);
    QCOMPARE(host.field->editor()->placeholderText(), QStringLiteral("Search or invite"));
    // The placeholder's first letter starts 12 into the capsule (plus the letter's own side bearing).
    const int left = int(host.field->capsuleRect().x());
    int first = -1;
    for (int x = left + 4; x < empty.width() && first < 0; ++x)
        for (int y = 12; y < 21 && first < 0; ++y)
            if (Test::distance(empty.pixelColor(x, y), Theme::bgBase) > 30)
                first = x - left;
    QVERIFY2(first >= 12 && first <= 14, qPrintable(QString::number(first)));
}

QTEST_MAIN(TestPanelField)
#include "TestPanelField.moc"
