/*
 * Paints samples of the design system into one image and saves it as a PNG. A single painter works
 * through the colours, text, symbols, shadows, glyphs and QR code at fixed positions, and is then
 * ended so that the widgets can render into the same image. The automatic checks cover only the
 * output folder, the saving and the size of the image read back; how the samples look is left to
 * the eye.
 */
#include "DesignSystem/BrandAsset.h"
#include "DesignSystem/Glyph.h"
#include "DesignSystem/QRCode.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

using namespace Zadizo;

// Draws one sheet of the design system for people to look at: colours, text styles, symbols, shadows,
// the glyph and a QR code, with painters and with widgets.
class TestDesignSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheSheet();
};

namespace {

struct NamedColour
{
    const char* name;
    QColor color;
};

struct NamedStyle
{
    const char* name;
    Tokens::TextStyle style;
    // Factor on the style's own size; 1 draws it as defined.
    double scale;
};

// The point is the left end of the text's baseline. The painter keeps the font and pen set here,
// so code that draws after a label has to set its own again.
void label(QPainter& p, QPointF at, const QString& text, const QColor& color = Theme::text2)
{
    Styling::textStyle(p, Theme::micro);
    p.setPen(color);
    p.drawText(at, text);
}

} // namespace

void TestDesignSheet::writesTheSheet()
{
    // The environment variable picks the output folder, with the system's temporary folder as the
    // default. mkpath also succeeds when the folder already exists.
    const QString dir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
    QVERIFY(QDir().mkpath(dir));
    QImage sheet(1400, 1180, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the fill has to come before any painting.
    sheet.fill(Theme::bgBase);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Colours, on a checker so that translucent ones show
    const NamedColour colours[] = {
        {"bgBase", Theme::bgBase},
        {"bgRaised", Theme::bgRaised},
        {"fillSubtle", Theme::fillSubtle},
        {"fillControl", Theme::fillControl},
        {"lineHairline", Theme::lineHairline},
        {"lineControl", Theme::lineControl},
        {"ink", Theme::ink},
        {"inkOnInk", Theme::inkOnInk},
        {"text2", Theme::text2},
        {"text3", Theme::text3},
        {"on", Theme::on},
        {"onFill", Theme::onFill},
        {"stop", Theme::stop},
        {"scrimVenue", Theme::scrimVenue},
        {"lightVenue", Theme::lightVenue},
    };
    int i = 0;
    for (const NamedColour& c : colours) {
        // Eight swatches to a row. Index 9 gives column 1 and row 1, so its corner is at x = 24 +
        // 168 = 192 and y = 24 + 96 = 120.
        const QRectF swatch(24 + (i % 8) * 168, 24 + (i / 8) * 96, 56, 56);
        // Four by four squares of 14 pixels cover the 56 pixel swatch exactly.
        for (int cy = 0; cy < 4; ++cy)
            for (int cx = 0; cx < 4; ++cx)
                p.fillRect(QRectF(swatch.x() + cx * 14, swatch.y() + cy * 14, 14, 14),
                           (cx + cy) % 2 ? QColor(60, 60, 60) : QColor(110, 110, 110));
        p.fillRect(swatch, c.color);
        label(p, swatch.topRight() + QPointF(8, 20), QString::fromLatin1(c.name), Theme::text1);
        label(p, swatch.topRight() + QPointF(8, 38), Theme::css(c.color));
        ++i;
    }
    for (int a = 0; a < 8; ++a) {
        p.setBrush(Theme::avatarColor(a));
        // Without this the circles would get an outline in the pen left by the last label.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(24 + a * 30, 220, Theme::avatar, Theme::avatar));
    }
    label(p, QPointF(270, 236), QStringLiteral("avatarPalette, indices 0 to 7"));

    // Text styles, each named in itself
    const NamedStyle styles[] = {
        {"caption", Theme::caption, 1},
        {"micro", Theme::micro, 1},
        {"body", Theme::body, 1},
        {"bodyMedium", Theme::bodyMedium, 1},
        {"row", Theme::row, 1},
        {"title", Theme::title, 1},
        {"clock 12:34", Theme::clock, 1},
        {"code 7Q4K-M2XD", Theme::code, 1},
        {"codeLg 7Q4K", Theme::codeLg, 1},
        {"venueFooter", Theme::venueFooter, 1},
        {"venueLabel", Theme::venueLabel, 1},
        {"codeVenue 7Q4K", Theme::codeVenue, 1},
        {"venueHolding", Theme::venueHolding, 1},
        {"venueWordmark ×0.6", Theme::venueWordmark, 0.6},
    };
    double y = 290;
    for (const NamedStyle& s : styles) {
        Styling::textStyle(p, s.style, s.scale);
        p.setPen(Theme::text1);
        // Measured from the painter's font after the style is set, so the scale is included and
        // each line moves the next one down by its real height.
        const double height = QFontMetricsF(p.font()).height();
        // drawText takes a baseline, so the ascent is added to the top of the line. The names are
        // read as UTF-8 because one contains a × sign.
        p.drawText(QPointF(24, y + QFontMetricsF(p.font()).ascent()), QString::fromUtf8(s.name));
        y += height + 6;
    }

    // Equal-width digits against plain ones
    Styling::textStyle(p, Theme::clock);
    p.setPen(Theme::on);
    const QString times[] = {QStringLiteral("11:11"), QStringLiteral("48:08"), QStringLiteral("10:00")};
    for (int t = 0; t < 3; ++t) {
        // Both columns share a baseline, which makes the widths easy to compare: in plain digits
        // "11:11" can come out narrower than "48:08".
        Styling::drawEqualDigits(p, QPointF(760, 330 + t * 26), times[t]);
        p.drawText(QPointF(900, 330 + t * 26), times[t]);
    }
    label(p, QPointF(760, 300), QStringLiteral("equal digits / plain"));

    // Symbols
    const char* symbols[] = {"person.fill",
                             "line.3.horizontal",
                             "chevron.down",
                             "chevron.right",
                             "doc.on.doc",
                             "arrow.clockwise",
                             "qrcode",
                             "xmark",
                             "tv.slash",
                             "checkmark",
                             "iphone",
                             "exclamationmark.triangle.fill",
                             "lock",
                             "arrow.down.circle",
                             "envelope",
                             "play.fill",
                             "arrow.uturn.backward"};
    // Seven symbols to a row. The last of the 17 has index 16, which gives column 2 and row 2 and
    // so the corner 840, 500.
    for (int s = 0; s < static_cast<int>(std::size(symbols)); ++s)
        Symbols::draw(p, QRectF(760 + (s % 7) * 40, 420 + (s / 7) * 40, 32, 32),
                      QString::fromLatin1(symbols[s]), Theme::bodyMedium.size, Theme::text1);

    // Shadows under cards
    for (int s = 0; s < 2; ++s) {
        QPainterPath card;
        card.addRoundedRect(QRectF(780 + s * 260, 560, 200, 110), Theme::groupRadius, Theme::groupRadius);
        // The backdrop leaves 20 pixels beside and above the card and 50 below it, so the shadow
        // has room to show.
        p.fillRect(QRectF(760 + s * 260, 540, 240, 180), s ? Theme::text3 : Theme::text2);
        // The shadow goes on after the backdrop and before the card, which then covers the part
        // that lies beneath it.
        Styling::paintShadow(p, card, s ? Theme::shadowPanel : Theme::shadowCard, 1.0);
        p.fillPath(card, Theme::bgRaised);
        label(p, QPointF(796 + s * 260, 590),
              s ? QStringLiteral("shadowPanel") : QStringLiteral("shadowCard"), Theme::text1);
    }

    // Glyph at its sizes, and the tray icon
    double x = 24;
    // All sizes stand on the line y = 1000, so a glyph 96 high starts at 904. The tray icons carry
    // on from the x reached here.
    for (double size : {Theme::glyphUi, Theme::venueGlyphFooter, Theme::venueGlyph, Theme::venueGlyphHero}) {
        Glyph::paint(p, QRectF(x, 1000 - size, size, size), Theme::ink);
        x += size + 24;
    }
    const QIcon tray = BrandAsset::statusBarIcon(Theme::ink);
    for (int side : {16, 22, 24, 32}) {
        // Each size is requested from the icon separately, so the sheet shows what the icon
        // delivers for it and not one pixmap scaled.
        p.drawPixmap(QPointF(x, 1000 - side), tray.pixmap(side, side));
        x += side + 16;
    }
    label(p, QPointF(24, 1024), QStringLiteral("Glyph 16, 24, 96, 132; tray icon 16, 22, 24, 32"));

    // A QR code at panel size on a raised group
    const QString link = QStringLiteral("https://join.example.test/pair/7Q4K-M2XD");
    // The group is 24 larger than the code, which starts 12 in from its corner, leaving an even
    // margin of 12 on all sides.
    p.fillRect(QRectF(760, 760, Theme::panelQr + 24, Theme::panelQr + 24), Theme::bgRaised);
    QRCode::paint(p, QRectF(772, 772, Theme::panelQr, Theme::panelQr), link);
    label(p, QPointF(760, 950), QStringLiteral("QRCode at panelQr, painter"));

    // The widget forms
    QLabel styled(QStringLiteral("QLabel in title"));
    Styling::textStyle(&styled, Theme::title);
    QPalette palette = styled.palette();
    palette.setColor(QPalette::WindowText, Theme::text1);
    styled.setPalette(palette);
    styled.setAttribute(Qt::WA_TranslucentBackground);
    // The label is never shown or laid out, so it has to be given its size here before it renders.
    styled.adjustSize();
    // An image takes only one active painter at a time, and render opens its own on the sheet.
    p.end();
    // Leaving out DrawWindowBackground keeps the widget from filling its rectangle, so the sheet
    // stays visible behind the text.
    styled.render(&sheet, QPoint(1000, 770), QRegion(), QWidget::DrawChildren);
    Glyph glyph(Theme::venueGlyphFooter);
    glyph.setPalette(palette);
    glyph.render(&sheet, QPoint(1000, 800), QRegion(), QWidget::DrawChildren);
    QRCode code(link);
    // Wider than high on purpose, to show how the square code sits in a widget that is not square.
    code.resize(200, 120);
    code.render(&sheet, QPoint(1000, 840), QRegion(), QWidget::DrawChildren);

    const QString file = QDir(dir).filePath(QStringLiteral("design-sheet.png"));
    QVERIFY(sheet.save(file));
    // Reading the file back shows that it is a complete image and not just that the write was
    // reported as done.
    QCOMPARE(QImage(file).size(), sheet.size());
}

QTEST_MAIN(TestDesignSheet)
#include "TestDesignSheet.moc"
