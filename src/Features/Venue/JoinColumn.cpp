/*
 * Fits three lines of text into a frame, stacks them at its top, middle and bottom, and paints
 * them left-aligned. layout() does all the measuring and returns the fitted texts with their
 * rectangles. moveBy() can then shift that result as a whole, and paint() draws it without
 * measuring again.
 */
#include "Features/Venue/JoinColumn.h"

#include "App/AppConfig.h"
#include "Core/Graphemes.h"
#include "DesignSystem/Theme.h"

#include <algorithm>

namespace Zadizo {

QString JoinColumn::shownCode(const QString& code)
{
    // The boundaries include both ends, so 8 characters give 9 entries, and bounds[4] is where the
    // fifth character starts: "ABCD1234" becomes "ABCD 1234". Cutting at a boundary keeps a
    // character made of several code units whole.
    const auto bounds = Graphemes::boundaries(code);
    if (bounds.size() - 1 != 8)
        return code;
    return code.left(bounds[4]) + QLatin1Char(' ') + code.mid(bounds[4]);
}

JoinColumn::Layout JoinColumn::layout(const QString& code, double k, const QRectF& frame, bool fixedWidth)
{
    const double room = std::max(0.0, frame.width());
    FittedText scanAt = FittedText::fit(QStringLiteral("Scan at ") + AppConfig::joinSiteHost(),
                                        Theme::venueFooter, k, room, 1, 1);
    FittedText shown = FittedText::fit(shownCode(code), Theme::codeVenue, k, room, 1, 0.5);
    FittedText enter =
        FittedText::fit(QStringLiteral("Or enter the code"), Theme::venueFooter, k, room, 1, 1);

    const double width =
        fixedWidth ? room : std::max({scanAt.size().width(), shown.size().width(), enter.size().width()});
    const QRectF rect(frame.topLeft(), QSizeF(width, frame.height()));
    // The two gaps share what the three lines leave, so the code sits halfway between the captions.
    const double gap = std::max(
        0.0, (rect.height() - scanAt.size().height() - shown.size().height() - enter.size().height()) / 2);
    // In a frame 200 high with lines of 30, 80 and 30, the gap is 30: the code runs from 60 to 140
    // and the last line from 170 to 200.
    const QRectF top(rect.left(), rect.top(), width, scanAt.size().height());
    const QRectF middle(rect.left(), top.bottom() + gap, width, shown.size().height());
    const QRectF bottom(rect.left(), rect.bottom() - enter.size().height(), width, enter.size().height());
    return {rect, {std::move(scanAt), top}, {std::move(shown), middle}, {std::move(enter), bottom}};
}

void JoinColumn::Layout::moveBy(QPointF offset)
{
    // The rectangles share the frame's coordinates, so all four must move together.
    for (QRectF* r : {&rect, &scanAt.rect, &code.rect, &enter.rect})
        r->translate(offset);
}

void JoinColumn::paint(QPainter& painter, const Layout& layout)
{
    const Qt::Alignment leading = Qt::AlignLeft | Qt::AlignTop;
    layout.scanAt.text.draw(painter, layout.scanAt.rect, leading, Theme::text3);
    layout.code.text.draw(painter, layout.code.rect, leading, Theme::ink);
    layout.enter.text.draw(painter, layout.enter.rect, leading, Theme::text3);
}

} // namespace Zadizo
