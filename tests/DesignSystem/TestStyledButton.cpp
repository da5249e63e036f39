/*
 * Drives StyledButton with simulated pointer input and checks focus, hover and pressed looks,
 * capsule sizes and the area that takes clicks. Tests that click, or move the pointer over a
 * window, show that window and wait until it is exposed. Looks are checked on a button without a
 * window around it, by sending enter and leave events and by sampling a rendered image. Sampled
 * colours are compared through distance() with a tolerance of 2, since premultiplied pixels round
 * their channels.
 */
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"
#include "WidgetProbe.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Zadizo;
using Zadizo::Test::distance;

class TestStyledButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickingLeavesKeyboardFocusInTheField();
    void pointerDrivesTheLook();
    void deletedUnderThePointer();
    void pressedStopShowsGreyCapsuleWithoutLabel();
    void capsuleIsLabelPlusInsets_data();
    void capsuleIsLabelPlusInsets();
    void rowIconTakesClicksOnlyInsideItsCircle();
    void wholeRowContentIsTheButton();
};

void TestStyledButton::clickingLeavesKeyboardFocusInTheField()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* button = new StyledButton(ButtonStyles::capsulePrimary, QStringLiteral("Invite"), &window);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus belongs to the active window, so the window is activated before the field
    // asks for it.
    window.activateWindow();
    field->setFocus();
    QVERIFY(field->hasFocus());
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QCOMPARE(clicked.size(), 1);
    // A button that accepts focus on click would have taken it from the field by now.
    QVERIFY(field->hasFocus());
}

void TestStyledButton::pointerDrivesTheLook()
{
    StyledButton button(ButtonStyles::rowLink, QStringLiteral("Remove"));
    button.resize(button.sizeHint());
    QVERIFY(!button.hovering());
    // This point lies near the left edge, halfway down, so its alpha tells whether a ground is
    // drawn behind the label.
    const QPoint ground(2, button.height() / 2);
    QCOMPARE(Zadizo::Test::render(&button).pixelColor(ground).alpha(), 0);

    Zadizo::Test::hover(&button);
    QVERIFY(button.hovering());
    QCOMPARE(button.look(), ButtonLook::of(ButtonStyles::rowLink, true, false));
    QVERIFY(distance(Zadizo::Test::render(&button).pixelColor(ground), Theme::fillSubtle) <= 2);

    // setDown() sets the pressed state without a mouse event, so hover and press can be combined
    // at will. The leave below ends the hover while the button stays down.
    button.setDown(true);
    QCOMPARE(button.look(), ButtonLook::of(ButtonStyles::rowLink, true, true));
    Zadizo::Test::unhover(&button);
    QCOMPARE(button.look(), ButtonLook::of(ButtonStyles::rowLink, false, true));
    button.setDown(false);
    QCOMPARE(Zadizo::Test::render(&button).pixelColor(ground).alpha(), 0);

    // A button hidden under the pointer comes back unhovered.
    Zadizo::Test::hover(&button);
    // The test sends no leave event in this sequence, so the hover state has to be cleared by
    // hiding or showing the button.
    button.show();
    button.hide();
    button.show();
    QVERIFY(!button.hovering());
    QCOMPARE(button.look(), ButtonLook::of(ButtonStyles::rowLink, false, false));
}

void TestStyledButton::deletedUnderThePointer()
{
    // A row dropped while the pointer rests on its button: the widget tells the pointer's leave on its way
    // out, when only its QWidget part is left.
    QWidget window;
    window.resize(200, 100);
    auto* button = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Bring up"), &window);
    button->setGeometry(20, 20, 120, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The point is in window coordinates and falls on the button, which spans x 20 to 139 and y 20
    // to 49.
    QTest::mouseMove(&window, QPoint(60, 35));
    QTRY_VERIFY(button->hovering());
    // Nothing is compared after this line: the test passes when the destructor runs through while
    // the button is still hovered.
    delete button;
}

void TestStyledButton::pressedStopShowsGreyCapsuleWithoutLabel()
{
    StyledButton button(ButtonStyles::capsuleStop, QStringLiteral("End event"));
    button.resize(button.sizeHint());
    // Gives the fill colour and the number of label pixels. The fill is sampled at x 8, outside
    // the counted columns, which start at 16. The threshold of 40 steps keeps small rounding
    // differences from counting as ink.
    const auto inkInside = [&] {
        // Label pixels are dark on the fill; count anything far from the fill colour inside the insets.
        const QImage image = Zadizo::Test::render(&button);
        const QColor fill = image.pixelColor(8, image.height() / 2);
        int differing = 0;
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 16; x < image.width() - 16; ++x)
                differing += distance(image.pixelColor(x, y), fill) > 40;
        return std::pair(fill, differing);
    };
    const auto [restingFill, restingLabel] = inkInside();
    QVERIFY(distance(restingFill, Theme::stop) <= 2);
    QVERIFY(restingLabel > 20);

    button.setDown(true);
    const auto [pressedFill, pressedLabel] = inkInside();
    QVERIFY(distance(pressedFill, Theme::text2) <= 2);
    QCOMPARE(pressedLabel, 0);
    // Dropping the label while pressed must not shrink the size hint, or a layout would move the
    // button under the pointer. Width and height still hold the size set before the press.
    QCOMPARE(button.sizeHint(), QSize(button.width(), button.height()));
}

void TestStyledButton::capsuleIsLabelPlusInsets_data()
{
    QTest::addColumn<ButtonStyle>("style");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("height");
    // The insets are the left and right padding added together, so 32 stands for 16 on a side.
    QTest::addColumn<double>("insets");
    QTest::newRow("small") << ButtonStyles::capsulePrimarySmall << QStringLiteral("Go") << 24 << 24.0;
    QTest::newRow("large keeps 16") << ButtonStyles::capsulePrimaryLarge << QStringLiteral("Start the event")
                                    << 32 << 32.0;
    QTest::newRow("secondary") << ButtonStyles::capsuleSecondary << QStringLiteral("Cancel") << 28 << 32.0;
    // Markup is a label like any other: it is measured and drawn as the characters it is.
    QTest::newRow("markup") << ButtonStyles::capsuleSecondary << QStringLiteral("<b>Go</b> &amp;") << 28
                            << 32.0;
}

void TestStyledButton::capsuleIsLabelPlusInsets()
{
    QFETCH(ButtonStyle, style);
    QFETCH(QString, label);
    QFETCH(int, height);
    QFETCH(double, insets);
    StyledButton button(style, label);
    const double text = QFontMetricsF(Styling::font(Theme::title)).horizontalAdvance(label);
    QCOMPARE(button.sizeHint().height(), height);
    // The hint rounds up to whole points: a label 40.3 wide with insets of 32 gives 72.3 and asks
    // for 73, so the text is not cut by a fraction.
    QCOMPARE(button.sizeHint().width(), static_cast<int>(std::ceil(text + insets)));
    QCOMPARE(button.label(), label);
}

void TestStyledButton::rowIconTakesClicksOnlyInsideItsCircle()
{
    QWidget window;
    auto* button = StyledButton::symbol(ButtonStyles::rowIconRemove, QStringLiteral("xmark"), &window);
    button->move(10, 10);
    window.resize(60, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->size(), QSize(24, 24));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // Both corner points lie inside the 24 by 24 widget but outside a circle of radius 12 around
    // its centre: (1, 1) is about 15.6 away and (22, 22) about 14.1.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(22, 22));
    QCOMPARE(clicked.size(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(12, 12));
    QCOMPARE(clicked.size(), 1);
}

void TestStyledButton::wholeRowContentIsTheButton()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Guest list"));
    auto* button = new StyledButton(ButtonStyles::panelRow, label, &window);
    layout->addWidget(button);
    window.resize(300, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->width(), 300);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // The click is aimed at the label, so it counts only if the press and release get from the
    // content to the button.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    QCOMPARE(clicked.size(), 1);

    button->setDown(true);
    // x 290 is close to the right end of the 300 wide row, so the pressed fill has to reach across
    // it and not just behind the text.
    QVERIFY(distance(Zadizo::Test::render(button).pixelColor(290, 20), Theme::fillControl) <= 2);

    // A row of fixed height keeps it as the label, also where the column has less to give.
    QWidget column;
    auto* stack = new QVBoxLayout(&column);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* row = new PanelRow(Theme::rowHeight, Theme::rowGutter);
    row->addWidget(new QLabel(QStringLiteral("Sign in")));
    auto* rowButton = new StyledButton(ButtonStyles::panelRow, row, &column);
    stack->addWidget(rowButton);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    // The window is asked for a height of 10, less than the row needs. Pending layout events are
    // then delivered so that the height read below is the settled one.
    column.resize(300, 10);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rowButton->height(), int(Theme::rowHeight));
}

QTEST_MAIN(TestStyledButton)
#include "TestStyledButton.moc"
