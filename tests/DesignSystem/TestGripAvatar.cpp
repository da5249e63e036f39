/*
 * Samples one pixel near the left edge of the avatar at rest, hovered and left again, and so tells
 * the coloured disc from the grip that replaces it. The steps depend on their order, since each
 * render shows the hover state that the step before it left behind.
 */
#include "DesignSystem/GripAvatar.h"
#include "DesignSystem/Theme.h"
#include "WidgetProbe.h"

#include <QTest>
#include <QTextDocument>

using namespace Zadizo;

class TestGripAvatar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hoverSwapsTheDiscForAGrip();
};

void TestGripAvatar::hoverSwapsTheDiscForAGrip()
{
    GripAvatar avatar(QStringLiteral("MC"), 0, 22, false);
    avatar.resize(avatar.sizeHint());
    QCOMPARE(avatar.size(), QSize(22, 22));
    const QPoint edge(2, 11); // inside the disc, clear of initials and grip lines
    QVERIFY(Test::distance(Test::render(&avatar).pixelColor(edge), Tokens::Color::avatar1) <= 2);

    Test::hover(&avatar);
    QVERIFY(avatar.hovering());
    QCOMPARE(avatar.sizeHint(), QSize(22, 22));
    const QImage grip = Test::render(&avatar);
    QVERIFY(Test::distance(grip.pixelColor(edge), Theme::fillControl) <= 2);
    // The grip's lines are drawn in primary ink somewhere in the middle.
    int inked = 0;
    // The middle 10 by 10 pixels are scanned, and each pixel near the ink colour adds one to the
    // count.
    for (int y = 6; y < 16; ++y)
        for (int x = 6; x < 16; ++x)
            inked += Test::distance(grip.pixelColor(x, y), Theme::text1) <= 20;
    QVERIFY(inked > 4);

    Test::unhover(&avatar);
    QVERIFY(Test::distance(Test::render(&avatar).pixelColor(edge), Tokens::Color::avatar1) <= 2);
    // The tooltip goes through a document, so any markup in it drops out and just the words are
    // compared.
    QTextDocument help;
    help.setHtml(avatar.toolTip());
    QCOMPARE(help.toPlainText(), QStringLiteral("Drag to reorder"));
}

QTEST_MAIN(TestGripAvatar)
#include "TestGripAvatar.moc"
