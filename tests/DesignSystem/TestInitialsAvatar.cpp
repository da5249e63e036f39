/*
 * Checks avatar discs by rendering them and reading single pixels, so colour, size and ring
 * positions are tested as drawn. A data table drives the colour and text size test, a real shown
 * row tests the live rings against layout geometry, and a walk around the circle tests the dashed
 * ghost. The sample points are derived from the widget's size, because the widget can be larger
 * than its disc.
 */
#include "DesignSystem/HostAvatar.h"
#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/Theme.h"
#include "WidgetProbe.h"

#include <QHBoxLayout>
#include <QTest>

using namespace Zadizo;

class TestInitialsAvatar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void discColourAndTextSize_data();
    void discColourAndTextSize();
    void liveRingsTakeNoLayoutSpaceAndAreNotClipped();
    void ghostIsAHollowDashedRing();
};

void TestInitialsAvatar::discColourAndTextSize_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<double>("size");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("textSize");
    QTest::newRow("0") << qint64(0) << 22.0 << Tokens::Color::avatar1 << 10.0;
    QTest::newRow("5") << qint64(5) << 22.0 << Tokens::Color::avatar6 << 10.0;
    // Six colours repeat, so index 6 gives the first again and index 7 the second. The sizes 31.9
    // and 32.0 sit on both sides of the step from text size 10 to 12.
    QTest::newRow("6 starts again") << qint64(6) << 31.9 << Tokens::Color::avatar1 << 10.0;
    QTest::newRow("7 at 32") << qint64(7) << 32.0 << Tokens::Color::avatar2 << 12.0;
}

void TestInitialsAvatar::discColourAndTextSize()
{
    QFETCH(qint64, index);
    QFETCH(double, size);
    QFETCH(QColor, colour);
    QFETCH(double, textSize);
    InitialsAvatar avatar(QStringLiteral("AL"), index, size, false, false);
    QCOMPARE(avatar.discColor(), colour);
    QCOMPARE(InitialsAvatar::textStyleFor(size).size, textSize);
    avatar.resize(avatar.sizeHint());
    const QImage image = Test::render(&avatar);
    // Just inside the disc's left edge, clear of the initials.
    const int room = (avatar.width() - int(std::ceil(size))) / 2;
    QVERIFY(Test::distance(image.pixelColor(room + 3, avatar.height() / 2), colour) <= 2);
}

void TestInitialsAvatar::liveRingsTakeNoLayoutSpaceAndAreNotClipped()
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    auto* live = new InitialsAvatar(QStringLiteral("GH"), 2, 22, false, true);
    auto* host = new HostAvatar(32, true);
    layout->addWidget(live);
    layout->addWidget(host);
    layout->addStretch();
    row.resize(120, 48);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    // Laid out as 22 and 32 side by side, each drawn 4 larger on every side.
    QCOMPARE(live->geometry(), QRect(8 - 4, 13 - 4, 30, 30));
    QCOMPARE(host->geometry(), QRect(30 - 4, 8 - 4, 40, 40));

    const QImage image = Test::render(live);
    const int c = live->width() / 2;
    // From the disc's edge outwards: the card band (0 to 2 out), then green (2 to 3.5 out).
    QVERIFY(Test::distance(image.pixelColor(c, 4 + 1), Tokens::Color::avatar3) <= 2);
    QVERIFY(Test::distance(image.pixelColor(c, 4 - 1), Theme::bgRaised) <= 2);
    QVERIFY(Test::distance(image.pixelColor(c, 4 - 3), Theme::on) <= 40);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

    live->setLive(false);
    const QImage plain = Test::render(live);
    // With the rings off, the same two points must be fully clear, not painted in a background
    // colour.
    QCOMPARE(plain.pixelColor(c, 4 - 1).alpha(), 0);
    QCOMPARE(plain.pixelColor(c, 4 - 3).alpha(), 0);
}

void TestInitialsAvatar::ghostIsAHollowDashedRing()
{
    InitialsAvatar ghost(QString(), 3, 32, true, false);
    ghost.resize(ghost.sizeHint());
    const QImage image = Test::render(&ghost);
    QCOMPARE(image.pixelColor(ghost.width() / 2, ghost.height() / 2).alpha(), 0);
    // Around the ring: drawn and skipped stretches, in the tertiary grey.
    int drawn = 0, skipped = 0;
    // The samples run 0.75 inside the edge of the 32 disc, at radius 15.25, one for each degree.
    const double centre = ghost.width() / 2.0, radius = 16 - 0.75;
    for (int step = 0; step < 360; ++step) {
        const double a = step * M_PI / 180;
        const QColor px =
            image.pixelColor(int(centre + radius * std::cos(a)), int(centre + radius * std::sin(a)));
        // Alphas from 60 to 150 are the soft ends of dashes and count as neither drawn nor
        // skipped.
        if (px.alpha() > 150) {
            ++drawn;
            // The colour is rebuilt without its alpha, so a partly covered pixel can still be
            // compared with the opaque grey.
            QVERIFY(Test::distance(QColor(px.red(), px.green(), px.blue()), Theme::text3) <= 12);
        } else if (px.alpha() < 60) {
            ++skipped;
        }
    }
    QVERIFY2(drawn > 60 && skipped > 60, qPrintable(QStringLiteral("%1 %2").arg(drawn).arg(skipped)));
}

QTEST_MAIN(TestInitialsAvatar)
#include "TestInitialsAvatar.moc"
