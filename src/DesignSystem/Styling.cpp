/*
 * Turns style tokens into fonts and shadows, and draws text whose digits keep equal widths.
 * Widgets get a shadow through a graphics effect. Painters get one built by hand: the shape is
 * rasterised to an alpha mask, blurred in floats, tinted and drawn as an image. Both paths start
 * from scaled(), so they agree on what counts as no shadow. Measuring and drawing equal digits use
 * the same cell and spacing helpers and must stay in step, or text would not fill the width
 * measured for it.
 */
#include "DesignSystem/Styling.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zadizo::Styling {

QFont font(const Tokens::TextStyle& style, double scale)
{
    // Scaling a copy before the font is built means rounding happens once, on the final size.
    Tokens::TextStyle scaledStyle = style;
    scaledStyle.size = style.size * scale;
    QFont f = scaledStyle.font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking * scale);
    return f;
}

void textStyle(QWidget* widget, const Tokens::TextStyle& style, double scale)
{
    widget->setFont(font(style, scale));
}

void textStyle(QPainter& painter, const Tokens::TextStyle& style, double scale)
{
    painter.setFont(font(style, scale));
}

ScaledShadow scaled(const std::optional<Tokens::Shadow>& shadow, double scale)
{
    // A transparent colour stands for no shadow, so callers need to test only the alpha, which
    // also catches a shadow token that is itself fully clear.
    if (!shadow)
        return {QColor(Qt::transparent), 0.0, QPointF(0, 0)};
    return {shadow->color, shadow->radius * scale, QPointF(0, shadow->y * scale)};
}

void shadow(QWidget* widget, const std::optional<Tokens::Shadow>& shadow, double scale)
{
    const ScaledShadow s = scaled(shadow, scale);
    if (s.color.alpha() == 0) {
        // Setting null makes the widget delete the effect it owns.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // An existing drop shadow is updated in place. With no effect, or one of another type, the
    // cast yields null and a new one is installed; the widget takes ownership of it and deletes
    // the old one.
    auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect;
        widget->setGraphicsEffect(effect);
    }
    effect->setColor(s.color);
    effect->setBlurRadius(s.radius);
    effect->setOffset(s.offset);
}

namespace {

// One pass of a box blur of the given half-width over the alpha bytes, along rows or columns.
void boxBlur(std::vector<float>& alpha, int width, int height, int half, bool alongRows)
{
    // One loop serves both directions: step is the distance between neighbours on a line, 1 along
    // a row and a full width down a column.
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int step = alongRows ? 1 : width;
    std::vector<float> line(static_cast<std::size_t>(length));
    const float window = static_cast<float>(2 * half + 1);
    for (int l = 0; l < lines; ++l) {
        float* start = alpha.data() + (alongRows ? l * width : l);
        // Results are written over the source, so the sums must read from this copy of the
        // unblurred line.
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = start[i * step];
        float sum = 0;
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0.0f;
        for (int i = 0; i < length; ++i) {
            start[i * step] = sum / window;
            // Moves the window one place on: the leftmost value leaves and the next one on the
            // right enters.
            const int out = i - half;
            const int in = i + half + 1;
            if (out >= 0)
                sum -= line[static_cast<std::size_t>(out)];
            if (in < length)
                sum += line[static_cast<std::size_t>(in)];
        }
    }
}

} // namespace

void paintShadow(QPainter& painter, const QPainterPath& shape, const std::optional<Tokens::Shadow>& shadow,
                 double scale)
{
    const ScaledShadow s = scaled(shadow, scale);
    if (s.color.alpha() == 0 || shape.isEmpty())
        return;
    // The blur radius is read as twice the standard deviation, as CSS reads it; three box passes
    // approximate the Gaussian.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Work is done in device pixels, hence the ratio, so the blur stays sharp in scale on dense
    // displays.
    const double sigma = s.radius * ratio / 2.0;
    // Three boxes of width w have a variance of (w * w - 1) / 4, so w is sqrt(4 * sigma * sigma +
    // 1) and half is (w - 1) / 2. Radius 16 at ratio 1 gives sigma 8, w about 16.03 and half 8.
    const int half =
        std::max(0, static_cast<int>(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0 - 0.5)));
    // Each pass spreads alpha by half, so three need 3 * half of margin, plus 2 pixels for
    // antialiased edges. Half 8 gives 26.
    const int pad = 3 * half + 2;
    const QRectF bounds = shape.boundingRect();
    const QSize size(static_cast<int>(std::ceil(bounds.width() * ratio)) + 2 * pad,
                     static_cast<int>(std::ceil(bounds.height() * ratio)) + 2 * pad);
    if (size.isEmpty())
        return;

    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The painter is confined to this block so that it has ended before the mask's pixels are
        // read.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        // Transforms apply to points in reverse order: the shape's corner moves to the origin, is
        // scaled to device pixels, then shifted in by the margin.
        p.translate(pad, pad);
        p.scale(ratio, ratio);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    std::vector<float> alpha(static_cast<std::size_t>(size.width()) *
                             static_cast<std::size_t>(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        // Rows are fetched one at a time because QImage may pad them, while alpha is packed
        // without gaps.
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < size.width(); ++x)
            alpha[static_cast<std::size_t>(y * size.width() + x)] = line[x] / 255.0f;
    }
    // With half 0 the mask is used unblurred.
    for (int pass = 0; pass < 3 && half > 0; ++pass) {
        boxBlur(alpha, size.width(), size.height(), half, true);
        boxBlur(alpha, size.width(), size.height(), half, false);
    }
    QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb colour = s.color.rgba();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const float a = alpha[static_cast<std::size_t>(y * size.width() + x)] * qAlpha(colour);
            // The image format stores premultiplied colour, so channels must be multiplied by the
            // final alpha.
            line[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour),
                                         std::clamp(static_cast<int>(std::lround(a)), 0, 255)));
        }
    }
    // Makes the image draw at its logical size, which is why the margin is divided by ratio below.
    tinted.setDevicePixelRatio(ratio);
    painter.drawImage(bounds.topLeft() + s.offset - QPointF(pad / ratio, pad / ratio), tinted);
}

namespace {

// ASCII digits only; digits of other scripts keep their own advance.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Advances are measured without letter spacing, which is added once per character here.
QFontMetricsF plainMetrics(const QFont& font)
{
    QFont plain = font;
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return QFontMetricsF(plain);
}

double letterSpacing(const QFont& font)
{
    // Percentage spacing is not a length, so it counts as 0 here.
    return font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0.0;
}

double digitCell(const QFontMetricsF& metrics)
{
    double cell = 0;
    for (char d = '0'; d <= '9'; ++d)
        cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(d)));
    return cell;
}

} // namespace

// Spacing is added after the last character too. With a cell of 8, a colon of 3 and spacing 1,
// "12:5" measures 9 + 9 + 4 + 9 = 31.
double equalDigitsWidth(const QFont& font, QStringView text)
{
    const QFontMetricsF metrics = plainMetrics(font);
    const double cell = digitCell(metrics);
    const double spacing = letterSpacing(font);
    double width = 0;
    for (QChar c : text)
        width += (isDigit(c) ? cell : metrics.horizontalAdvance(c)) + spacing;
    return width;
}

void drawEqualDigits(QPainter& painter, QPointF baseline, QStringView text)
{
    const QFont& font = painter.font();
    const QFontMetricsF metrics = plainMetrics(font);
    const double cell = digitCell(metrics);
    const double spacing = letterSpacing(font);
    double x = baseline.x();
    for (QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        if (isDigit(c)) {
            // Half the spare width goes on each side: a digit 5 wide in a cell of 8 starts 1.5 in.
            // The step to the next character is still the full cell.
            painter.drawText(QPointF(x + (cell - advance) / 2.0, baseline.y()), QString(c));
            x += cell + spacing;
        } else {
            painter.drawText(QPointF(x, baseline.y()), QString(c));
            x += advance + spacing;
        }
    }
}

} // namespace Zadizo::Styling
