/*
 * Tests the copy button's states, from content to copy symbol under the pointer to confirmation
 * after a click, along with its size, colours, tool tip and the system clipboard. Most tests share
 * a Host that shows one button on a test clock and a recording clipboard, so time moves when a
 * test advances it and a write can be made to fail. The confirmation time of 1500 ms is pinned
 * from both sides, at 1490 and at 1510 ms.
 */
#include "DesignSystem/CopyOnHover.h"
#include "DesignSystem/PlainTextClipboard.h"
#include "DesignSystem/PlainToolTip.h"
#include "TestClock.h"
#include "WidgetProbe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>

#include <chrono>

using namespace Zadizo;
using namespace std::chrono_literals;
using Shows = CopyOnHover::Shows;

namespace {

// Records the text before it answers, so a failed write is counted too and a test can tell "tried
// and failed" from "never tried".
class FakeClipboard final : public PlainTextClipboard
{
public:
    bool put(const QString& text) override
    {
        writes.append(text);
        return works;
    }
    QStringList writes;
    bool works = true;
};

struct Host
{
    Host()
    {
        auto* layout = new QHBoxLayout(&window);
        content = new QLabel(QStringLiteral("K7Q-2PX"));
        // The value copied is the full link while the label shows a short code, so a button that
        // copied its visible text would be caught.
        button = new CopyOnHover(QStringLiteral("https://join.example/K7Q2PX"),
                                 QStringLiteral("Copy the join link"), content, clock, clipboard);
        layout->addWidget(button);
        window.show();
    }
    // Sends a real mouse press and release to the centre of the button, so the normal event path
    // is tested and not just a slot.
    void click() { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

    // The clock and the clipboard come before the window. Members are destroyed in reverse order,
    // so the window deletes the button while both still exist.
    Test::TestClock clock;
    FakeClipboard clipboard;
    QWidget window;
    QLabel* content;
    CopyOnHover* button;
};

} // namespace

class TestCopyOnHover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickCopiesTheValueAndConfirmsForOneAndAHalfSeconds();
    void feedbackOutlastsThePointer();
    void firstTimerEndsTheFeedback();
    void failedWriteShowsNoConfirmation();
    void keepsTheContentsSizeInEveryState();
    void contentKeepsItsColours();
    void systemClipboardHoldsOnePlainTextItem();
    void helpIsShownAsWritten();
};

// Walks through the whole cycle with the pointer on the button, so the end of the confirmation
// leads back to the copy symbol, and leaving brings the content back.
void TestCopyOnHover::clickCopiesTheValueAndConfirmsForOneAndAHalfSeconds()
{
    Host host;
    QCOMPARE(host.button->shows(), Shows::content);
    Test::hover(host.button);
    QCOMPARE(host.button->shows(), Shows::copySymbol);
    QVERIFY(!host.content->isVisible());
    host.click();
    QCOMPARE(host.clipboard.writes, QStringList{QStringLiteral("https://join.example/K7Q2PX")});
    QCOMPARE(host.button->shows(), Shows::copied);
    host.clock.advance(1490ms);
    QCOMPARE(host.button->shows(), Shows::copied);
    host.clock.advance(20ms);
    QCOMPARE(host.button->shows(), Shows::copySymbol);
    Test::unhover(host.button);
    QCOMPARE(host.button->shows(), Shows::content);
    QVERIFY(host.content->isVisible());
}

void TestCopyOnHover::feedbackOutlastsThePointer()
{
    Host host;
    Test::hover(host.button);
    host.click();
    // The pointer leaves during the confirmation, which must stay until its time is up and then go
    // straight to the content.
    Test::unhover(host.button);
    QCOMPARE(host.button->shows(), Shows::copied);
    host.clock.advance(1490ms);
    QCOMPARE(host.button->shows(), Shows::copied);
    host.clock.advance(20ms);
    QCOMPARE(host.button->shows(), Shows::content);
}

void TestCopyOnHover::firstTimerEndsTheFeedback()
{
    Host host;
    Test::hover(host.button);
    host.click();
    // The clicks come at 0 and 1000 ms. The checks at 1490 and 1510 ms show that the first timer
    // ends the feedback at 1500 ms, although the second click's timer would run until 2500 ms.
    host.clock.advance(1s);
    host.click();
    QCOMPARE(host.clipboard.writes.size(), 2);
    host.clock.advance(490ms);
    QCOMPARE(host.button->shows(), Shows::copied);
    host.clock.advance(20ms);
    QCOMPARE(host.button->shows(), Shows::copySymbol);
    // The second timer ending later changes nothing.
    host.clock.advance(1s);
    QCOMPARE(host.button->shows(), Shows::copySymbol);
    // The clock now stands at 2510 ms, so both timers have fired and none may be left behind.
    QCOMPARE(host.clock.pendingTimers(), 0u);
}

void TestCopyOnHover::failedWriteShowsNoConfirmation()
{
    Host host;
    host.clipboard.works = false;
    Test::hover(host.button);
    host.click();
    QCOMPARE(host.clipboard.writes.size(), 1);
    QCOMPARE(host.button->shows(), Shows::copySymbol);
    // No timer is started for a failed write; a stray one could cut short the confirmation of a
    // later write.
    QCOMPARE(host.clock.pendingTimers(), 0u);
    // A later write that works confirms as usual.
    host.clipboard.works = true;
    host.click();
    QCOMPARE(host.button->shows(), Shows::copied);
}

void TestCopyOnHover::keepsTheContentsSizeInEveryState()
{
    Host host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    const QRect resting = host.button->geometry();
    // The button takes exactly the size of its content, which is what keeps the row from shifting
    // when the symbol replaces it.
    QCOMPARE(resting.size(), host.content->sizeHint());
    Test::hover(host.button);
    host.click();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(host.button->geometry(), resting);
    QCOMPARE(host.button->sizeHint(), host.content->sizeHint());
    // Two seconds go past the end of the confirmation, so the return to the copy symbol is
    // measured as well.
    host.clock.advance(2s);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(host.button->geometry(), resting);
}

void TestCopyOnHover::contentKeepsItsColours()
{
    Host host;
    QPalette palette = host.content->palette();
    palette.setColor(QPalette::WindowText, Qt::green);
    host.content->setPalette(palette);
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // The window may have opened under the real pointer, which would hide the content behind the
    // copy symbol.
    Test::unhover(host.button);
    const QImage image = Test::render(host.button);
    int green = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Skips faint pixels at the edges of the letters, whose colours are blended. The rest
            // are sorted into clearly green and anything else.
            if (c.alpha() > 200)
                (c.green() > 200 && c.red() < 40 ? green : other) += 1;
        }
    // More than 20 green pixels prove that the text was drawn at all; without that, an empty
    // picture would pass with no other colours.
    QVERIFY2(green > 20 && other == 0, qPrintable(QStringLiteral("%1 %2").arg(green).arg(other)));
}

void TestCopyOnHover::systemClipboardHoldsOnePlainTextItem()
{
    // Older text is put there first, so the test can't pass on what the clipboard happened to
    // hold.
    QGuiApplication::clipboard()->setText(QStringLiteral("something older"));
    QVERIFY(PlainTextClipboard::system().put(QStringLiteral("K7Q2PX")));
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    QVERIFY(held);
    // One format in the list means no HTML or other version travels along with the text.
    QCOMPARE(held->formats(), QStringList{QStringLiteral("text/plain")});
    QCOMPARE(held->text(), QStringLiteral("K7Q2PX"));
}

void TestCopyOnHover::helpIsShownAsWritten()
{
    // The second text holds tags and an entity. Both must come back as typed, so the ampersand has
    // to be escaped as well as the angle brackets.
    for (const QString& help :
         {QStringLiteral("Copy the join code"), QStringLiteral("<b>Copy</b> &amp; go")}) {
        Test::TestClock clock;
        FakeClipboard clipboard;
        CopyOnHover button(QStringLiteral("x"), help, new QLabel(QStringLiteral("x")), clock, clipboard);
        QTextDocument shown;
        shown.setHtml(button.toolTip());
        QCOMPARE(shown.toPlainText(), help);
    }
}

QTEST_MAIN(TestCopyOnHover)
#include "TestCopyOnHover.moc"
