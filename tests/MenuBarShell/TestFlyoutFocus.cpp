/*
 * Builds a panel holding a text field, opens a flyout under that field and checks that clicks in
 * the flyout leave typed keys going to the field. Input is sent through xdotool, so it takes the
 * route of real X events instead of being posted to a widget. The panel's content builder hands
 * out both the field and the context that later opens the flyout. The typing steps add to one
 * text, so each depends on those before it.
 */
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "MenuBarShell/FlyoutWindow.h"
#include "XDesktop.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Zadizo;
using namespace Zadizo::Test;

// Clicks in the flyout, with real X input on the test display: the panel's text field keeps the keyboard.
class TestFlyoutFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clicksInTheFlyoutLeaveTheKeyboardWithTheField();
};

namespace {

void clickAt(const QWidget& widget, QPoint local)
{
    // The pointer is moved in screen coordinates, so the widget's local point has to be mapped
    // first.
    const QPoint at = widget.mapToGlobal(local);
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    xdotool({"click", "1"});
}

void type(const QString& text)
{
    xdotool({"type", "--delay", "30", text});
}

// Results-like content: a tall list in the flyout's scroll area, with a button on it.
QWidget* flyoutContent(int* clicks)
{
    auto* content = new QWidget;
    content->setMinimumHeight(600);
    auto* layout = new QVBoxLayout(content);
    auto* button = new StyledButton(ButtonStyles::capsulePrimarySmall, QStringLiteral("Invite"));
    button->setObjectName("invite");
    QObject::connect(button, &QAbstractButton::clicked, [clicks] { ++*clicks; });
    layout->addWidget(button);
    layout->addStretch();
    return content;
}

} // namespace

void TestFlyoutFocus::clicksInTheFlyoutLeaveTheKeyboardWithTheField()
{
    // A settings file in a fresh directory keeps an earlier run's saved frame from moving the
    // panel.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    PanelStyle style;
    style.fill = Theme::bgBase;
    QLineEdit* field = nullptr;
    PanelContext context;
    FloatingPanelController panel(
        "frame", style,
        [&](const PanelContext& given) {
            context = given;
            auto* root = new QWidget;
            root->setFixedSize(380, 120);
            field = new QLineEdit(root);
            field->setGeometry(20, 60, 340, 28);
            return root;
        },
        nullptr, &settings);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.panel()));

    clickAt(*field, QPoint(20, 14));
    QTRY_VERIFY(field->hasFocus());
    type("ab");
    QTRY_COMPARE(field->text(), QStringLiteral("ab"));

    int clicks = 0;
    // The area repeats the field's geometry within the panel's content.
    context.panelFlyout->show(QRect(20, 60, 340, 28), flyoutContent(&clicks));
    QWidget* flyout = panel.flyout()->window();
    QVERIFY(QTest::qWaitForWindowExposed(flyout));
    auto* button = flyout->findChild<StyledButton*>("invite");
    QVERIFY(button);

    // A click on the list's ground, then on a button.
    clickAt(*flyout, QPoint(flyout->width() / 2, flyout->height() - 40));
    // No click returns to the field first, so "abcd" appears only if the field kept the keyboard
    // through the click on the flyout.
    type("cd");
    QTRY_COMPARE(field->text(), QStringLiteral("abcd"));
    clickAt(*button, button->rect().center());
    QTRY_COMPARE(clicks, 1);
    type("ef");
    QTRY_COMPARE(field->text(), QStringLiteral("abcdef"));
    QVERIFY(field->hasFocus());
    QCOMPARE(QApplication::activeWindow(), panel.panel());
}

QTEST_MAIN(TestFlyoutFocus)
#include "TestFlyoutFocus.moc"
