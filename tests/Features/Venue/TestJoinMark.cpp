/*
 * Paints the ring's disc into an image, measures the ink along rays from its centre, and compares
 * it with the edges JoinMarkCode gives for the same time and digits. This ties the picture to the
 * numbers: sample 0 must lie at the top and later samples must follow clockwise. A separate test
 * checks where the corner mark's disc sits in the venue.
 */
#include "Features/Venue/JoinMark.h"
#include "Features/Venue/JoinMarkDisc.h"
#include "VenueRender.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace Zadizo;

namespace {

struct Band
{
    // Stays at -1 when the ray meets no ink, which is too far from the expected radii to pass as a
    // match.
    double inner = -1;
    double outer = -1;
};

// Where the ink lies along the ray from the centre at an angle clockwise from straight up, in pixels.
Band inkAlong(const QImage& image, QPointF centre, double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    Band band;
    for (double rho = 0; rho <= radius; rho += 0.25) {
        // Image rows grow downwards, so taking the cosine away makes 0° point up, and adding the
        // sine makes 90° point right, which gives clockwise angles.
        const QPoint at(static_cast<int>(std::floor(centre.x() + rho * std::sin(a))),
                        static_cast<int>(std::floor(centre.y() - rho * std::cos(a))));
        if (image.pixelColor(at).red() > 127) {
            if (band.inner < 0)
                band.inner = rho;
            // Overwritten at each inked step, so the last one on the ray remains.
            band.outer = rho;
        }
    }
    return band;
}

} // namespace

class TestJoinMark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ringStartsAtTheTopAndRunsClockwise_data();
    void ringStartsAtTheTopAndRunsClockwise();
    void cornerMark_data();
    void cornerMark();
};

void TestJoinMark::ringStartsAtTheTopAndRunsClockwise_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QRectF>("area");
    // "abc" at t = 0 is widest at 45°, 90° and 135°; a quarter beat later at the top and on the left half.
    QTest::newRow("t = 0") << 0.0 << QRectF(0, 0, 400, 400);
    QTest::newRow("t = 0.75") << 0.75 << QRectF(0, 0, 400, 400);
    QTest::newRow("a wide area: the smaller side, centred") << 0.75 << QRectF(30, 20, 500, 400);
}

void TestJoinMark::ringStartsAtTheTopAndRunsClockwise()
{
    QFETCH(double, t);
    QFETCH(QRectF, area);
    const auto digits = JoinMarkCode::digits(QStringLiteral("abc"));
    const QImage image =
        Test::picture(QSize(600, 460), [&](QPainter& p, QSizeF) { JoinMarkDisc::paint(p, area, digits, t); });
    // The wide area of 500 by 400 at (30, 20) gives a radius of 200 round (280, 220), so the ring
    // is centred in the longer side.
    const double radius = std::min(area.width(), area.height()) / 2;
    const QPointF centre = area.center();
    // The disc is black to its edge, and nothing is drawn beyond it.
    QCOMPARE(image.pixelColor((centre + QPointF(0, radius - 2)).toPoint()), QColor(Qt::black));
    QCOMPARE(image.pixelColor((centre + QPointF(radius + 2, 0)).toPoint()).alpha(), 0);

    const JoinMarkCode::Edges edges = JoinMarkCode::edges(t, 3, digits);
    for (int j = 0; j < 8; ++j) {
        // Edges hold 120 samples, 3° apart, so the ray at 45° times j meets sample 15 times j; the
        // one at 90° is compared with sample 30.
        const Band band = inkAlong(image, centre, radius, 45.0 * j);
        const double inner = edges.inner[static_cast<std::size_t>(15 * j)] * radius;
        const double outer = edges.outer[static_cast<std::size_t>(15 * j)] * radius;
        const QString where = QStringLiteral("at %1°: ink from %2 to %3, expected %4 to %5")
                                  .arg(45 * j)
                                  .arg(band.inner)
                                  .arg(band.outer)
                                  .arg(inner)
                                  .arg(outer);
        QVERIFY2(std::abs(band.inner - inner) < 1.5 && std::abs(band.outer - outer) < 1.5, qPrintable(where));
    }
}

void TestJoinMark::cornerMark_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QRectF>("disc");
    QTest::newRow("1280 wide") << QSizeF(1280, 720) << QRectF(1280 - 32 - 80, 32, 80, 80);
    // Margin and disc grow with the venue's width: 1920 is 1.5 times 1280, so 32 becomes 48 and 80
    // becomes 120.
    QTest::newRow("1920 wide") << QSizeF(1920, 1080) << QRectF(1920 - 48 - 120, 48, 120, 120);
}

void TestJoinMark::cornerMark()
{
    QFETCH(QSizeF, size);
    QFETCH(QRectF, disc);
    QCOMPARE(JoinMark::discRect(size), disc);
}

QTEST_MAIN(TestJoinMark)
#include "TestJoinMark.moc"
