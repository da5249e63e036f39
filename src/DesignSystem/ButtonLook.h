#pragma once

#include "DesignSystem/ButtonStyle.h"
#include "DesignSystem/Tokens.h"

#include <QColor>

#include <optional>

namespace Zadizo {

// Everything a button draws in one state, decided from its style alone.
struct ButtonLook
{
    enum class Shape { capsule, circle, roundedRect };

    Shape shape = Shape::capsule;
    double cornerRadius = 0; // roundedRect only
    QColor fill;             // behind the label; transparent for none
    QColor label;
    bool labelVisible = true;
    // Absent: the label keeps the font its caller gave it.
    std::optional<Tokens::TextStyle> textStyle;
    double height = 0;     // 0: as high as the label
    double fixedWidth = 0; // 0: as wide as the label plus the insets
    double insetLeading = 0;
    double insetTrailing = 0;
    // Clicks land only inside the shape, not in the corners of the rectangle.
    bool hitsShapeOnly = false;

    static ButtonLook of(const ButtonStyle& style, bool hovered, bool pressed);

    bool operator==(const ButtonLook&) const = default;
};

} // namespace Zadizo
