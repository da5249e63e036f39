/*
 * Finds the largest whole-pixel font size at which a text wraps into a given width and number of
 * lines, and stores the finished lines for drawing. fit() tries the full size, then searches
 * smaller ones through wrapped(); if none fits, it breaks words at the smallest size and shortens
 * the last line with cutToFit() where needed. draw() does no wrapping: it uses the font, lines and
 * size that fit() left in the object.
 */
#include "DesignSystem/FittedText.h"

#include "Core/Graphemes.h"
#include "DesignSystem/Styling.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Zadizo {

namespace {

const QString ellipsis = QStringLiteral("…");

QString oneParagraph(QString text)
{
    // One character replaces one character, so the text keeps its length; a carriage return with a
    // line feed becomes two blanks.
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

struct Line
{
    qsizetype start;
    qsizetype length;
    double width;
};

std::vector<Line> layOut(const QString& text, const QFont& font, double width, QTextOption::WrapMode wrap)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<Line> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

// The lines at this font when the text fits them without breaking a word; nothing when it does not.
std::optional<std::vector<Line>> wrapped(const QString& text, const QFont& font, double width, int maxLines)
{
    auto lines = layOut(text, font, width, QTextOption::WordWrap);
    // Word wrap lets a word longer than the line stick out, so the line count alone does not prove
    // a fit.
    const bool fits =
        static_cast<int>(lines.size()) <= maxLines &&
        std::all_of(lines.begin(), lines.end(), [&](const Line& l) { return l.width <= width; });
    return fits ? std::optional(std::move(lines)) : std::nullopt;
}

QString trimmedEnd(QString text)
{
    // A wrapped line keeps the blank it broke at, which would shift centred and right-aligned
    // lines and could widen the block.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The longest run of whole characters that fits with the ellipsis after it.
QString cutToFit(const QString& text, const QFontMetricsF& metrics, double width)
{
    const auto bounds = Graphemes::boundaries(text);
    qsizetype low = 0;
    qsizetype high = bounds.size() - 1;
    while (low < high) {
        // Rounded up so that the search ends: with low 0 and high 1 it tests 1, where rounding
        // down would test 0 and could leave low unchanged for ever.
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(trimmedEnd(text.left(bounds[mid])) + ellipsis) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    const QString kept = trimmedEnd(text.left(bounds[low]));
    // Index 0 is never measured in the loop, so a width too small even for the ellipsis is caught
    // here and gives an empty line.
    return kept.isEmpty() && metrics.horizontalAdvance(ellipsis) > width ? QString() : kept + ellipsis;
}

} // namespace

FittedText FittedText::fit(const QString& rawText, const Tokens::TextStyle& style, double k, double width,
                           int maxLines, double minimumScale)
{
    const QString text = oneParagraph(rawText);
    const int full = std::max(1, Styling::font(style, k).pixelSize());
    // Rounded up so the scale does not drop below the minimum: 15 pixels at 0.75 give 11.25, so
    // 12, a scale of 0.8. The 1e-9 keeps a product a hair above a whole number from costing a
    // pixel.
    const int smallest = std::clamp(static_cast<int>(std::ceil(full * minimumScale - 1e-9)), 1, full);
    const auto fontAt = [&](int pixels) { return Styling::font(style, pixels / style.size); };

    FittedText result;
    result.m_font = fontAt(full);
    // Without room there are no lines, and a non-empty text counts as cut; !(width > 0) also
    // catches NaN.
    if (text.isEmpty() || maxLines < 1 || !(width > 0)) {
        result.m_cut = !text.isEmpty();
        return result;
    }

    // The largest whole pixel size at which the text wraps into the lines.
    std::optional<std::vector<Line>> lines = wrapped(text, result.m_font, width, maxLines);
    int pixels = full;
    if (!lines) {
        int low = smallest;
        int high = full - 1;
        std::optional<std::vector<Line>> best;
        int bestPixels = smallest;
        // A binary search, which relies on a text that fits at one size fitting at smaller ones
        // too. From 12 to 19 it tries 15 first; if that fits, 17; if that does not, 16.
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (auto at = wrapped(text, fontAt(mid), width, maxLines)) {
                best = std::move(at);
                bestPixels = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        lines = std::move(best);
        pixels = bestPixels;
    }
    result.m_font = fontAt(pixels);
    result.m_scale = static_cast<double>(pixels) / full;
    const QFontMetricsF metrics(result.m_font);

    if (lines) {
        for (const Line& line : *lines)
            result.m_lines.append(trimmedEnd(text.mid(line.start, line.length)));
    } else {
        // Still too long at the smallest size: break anywhere, and cut the last line.
        const auto broken = layOut(text, result.m_font, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
        const int kept = std::min<int>(maxLines, static_cast<int>(broken.size()));
        for (int i = 0; i + 1 < kept; ++i)
            result.m_lines.append(trimmedEnd(text.mid(broken[i].start, broken[i].length)));
        const QString rest = text.mid(broken[kept - 1].start);
        if (static_cast<int>(broken.size()) <= maxLines &&
            metrics.horizontalAdvance(trimmedEnd(rest)) <= width) {
            result.m_lines.append(trimmedEnd(rest));
        } else {
            result.m_lines.append(cutToFit(rest, metrics, width));
            result.m_cut = true;
        }
    }

    double widest = 0;
    for (const QString& line : result.m_lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const qsizetype count = result.m_lines.size();
    // Matches the lineSpacing() steps in draw(): three lines take three heights and the two
    // leadings between them.
    result.m_size = QSizeF(widest, count * metrics.height() + (count - 1) * metrics.leading());
    return result;
}

void FittedText::draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment,
                      const QColor& color) const
{
    const QFontMetricsF metrics(m_font);
    double y = rect.top();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - m_size.height();
    else if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - m_size.height()) / 2;
    painter.save();
    painter.setFont(m_font);
    painter.setPen(color);
    for (const QString& line : m_lines) {
        const double width = metrics.horizontalAdvance(line);
        double x = rect.left();
        if (alignment & Qt::AlignRight)
            x = rect.right() - width;
        else if (alignment & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - width) / 2;
        // At a point, drawText takes the baseline, so the ascent is added to the line's top.
        painter.drawText(QPointF(x, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

} // namespace Zadizo
