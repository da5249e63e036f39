/*
 * Measures and draws one capsule with a symbol and a line of text. layout() turns a name, a scale,
 * a place and an available width into rectangles relative to the capsule's corner. paint() draws
 * such a Layout at a given point without fitting the text again. Both take their heights and
 * colours from lookOf(), so the place stored in the Layout keeps measurement and drawing in step.
 */
#include "Features/Venue/ReconnectingPill.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <optional>

namespace Zadizo {

namespace {

const QString symbolName = QStringLiteral("arrow.clockwise");

constexpr double padding = 20;
constexpr double spacing = 12;

struct Look
{
    double height;
    QColor content;
    QColor capsule;
    std::optional<Tokens::Shadow> shadow;
};

Look lookOf(ReconnectingPill::Place place)
{
    if (place == ReconnectingPill::Place::overFeed)
        return {Theme::venuePillSm, Theme::inkOnInk, Theme::ink, Theme::shadowCard};
    // Without a shadow value, paint() still calls the shadow routine and passes it the empty
    // optional.
    return {Theme::venuePill, Theme::ink, Theme::fillControl, std::nullopt};
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    // Half the height as radius makes both ends full semicircles, so a height of 40 gives a radius
    // of 20.
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

QString ReconnectingPill::text(const QString& name)
{
    // The name goes in after the lookup, so one translation entry serves every name.
    return QCoreApplication::translate("ReconnectingPill", "Reconnecting %1").arg(name);
}

ReconnectingPill::Layout ReconnectingPill::layout(const QString& name, double scale, Place place,
                                                  double availableWidth)
{
    const Look look = lookOf(place);
    const double textSize = Theme::venueLabel.size * scale;
    const QString symbol = Symbols::character(symbolName);
    const double symbolWidth = QFontMetricsF(Symbols::font(textSize)).horizontalAdvance(symbol);
    const double height = look.height * scale;

    const QString whole = text(name);
    // What is left for the text after both paddings, the symbol and the gap: at scale 1, a width
    // of 400 and a symbol 20 wide leave 400 - 40 - 20 - 12 = 328.
    const double room = availableWidth - 2 * padding * scale - symbolWidth - spacing * scale;
    // A width too small for padding and symbol makes room negative, so it is raised to 0 before
    // fitting.
    FittedText fitted = FittedText::fit(whole, Theme::venueLabel, scale, std::max(room, 0.0), 1, 0.6);
    // Fitted lines drop trailing blanks; a text that fits is drawn and measured whole, as written.
    QString shown = fitted.lines().value(0);
    double textWidth = fitted.size().width();
    if (!fitted.cut()) {
        shown = whole;
        textWidth = QFontMetricsF(fitted.font()).horizontalAdvance(whole);
    }
    const double textHeight = QFontMetricsF(fitted.font()).height();

    // fitted is moved from here, so its font, size and lines must be read before this line.
    Layout result{place, scale, {}, {}, {}, std::move(fitted), shown};
    // x walks from left to right and ends as the full width. The capsule therefore hugs its text
    // instead of filling availableWidth.
    double x = padding * scale;
    result.symbol = QRectF(x, 0, symbolWidth, height);
    x += symbolWidth + spacing * scale;
    result.textRect = QRectF(x, (height - textHeight) / 2, textWidth, textHeight);
    x += textWidth + padding * scale;
    result.size = QSizeF(x, height);
    return result;
}

void ReconnectingPill::paint(QPainter& painter, const Layout& layout, QPointF topLeft)
{
    const Look look = lookOf(layout.place);
    const QPainterPath shape = capsule(QRectF(topLeft, layout.size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Styling::paintShadow(painter, shape, look.shadow, layout.scale);
    painter.fillPath(shape, look.capsule);
    Symbols::draw(painter, layout.symbol.translated(topLeft), symbolName,
                  Theme::venueLabel.size * layout.scale, look.content);
    painter.setFont(layout.text.font());
    painter.setPen(look.content);
    const QRectF textRect = layout.textRect.translated(topLeft);
    // drawText() takes a baseline point, so the font's ascent is added to the top of the text
    // rectangle.
    painter.drawText(QPointF(textRect.left(), textRect.top() + QFontMetricsF(layout.text.font()).ascent()),
                     layout.shown);
    painter.restore();
}

} // namespace Zadizo
