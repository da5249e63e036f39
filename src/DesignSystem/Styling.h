#pragma once

#include "DesignSystem/Tokens.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QStringView>

#include <optional>

class QPainter;
class QPainterPath;
class QWidget;

// Applying text styles and shadows to widgets and painters. The scaled forms serve the venue views,
// which are laid out for Theme::venueFrame and scaled to the width they get.
namespace Zadizo::Styling {

// The style's font with size and tracking multiplied by scale; the weight is not scaled. Sizes snap to
// whole pixels; tracking is the font's absolute letter spacing.
QFont font(const Tokens::TextStyle& style, double scale = 1.0);

void textStyle(QWidget* widget, const Tokens::TextStyle& style, double scale = 1.0);
void textStyle(QPainter& painter, const Tokens::TextStyle& style, double scale = 1.0);

// A shadow as drawn: radius and offset scaled, never a horizontal offset. No shadow is a clear one of
// radius 0 at the origin.
struct ScaledShadow
{
    QColor color;
    double radius;
    QPointF offset;
};
ScaledShadow scaled(const std::optional<Tokens::Shadow>& shadow, double scale);

// Gives the widget a drop shadow effect, or removes it when there is no visible shadow.
void shadow(QWidget* widget, const std::optional<Tokens::Shadow>& shadow, double scale);
// Paints the blurred shadow of a shape; draw the shape itself afterwards.
void paintShadow(QPainter& painter, const QPainterPath& shape, const std::optional<Tokens::Shadow>& shadow,
                 double scale);

// Qt has no font-feature switch for tabular figures: digits are drawn one by one, each centred in a
// cell as wide as the widest digit, so changing digits do not make the text jiggle.
double equalDigitsWidth(const QFont& font, QStringView text);
// Draws text at a baseline origin with the painter's font and pen.
void drawEqualDigits(QPainter& painter, QPointF baseline, QStringView text);

} // namespace Zadizo::Styling
