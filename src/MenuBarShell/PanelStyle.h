#pragma once

#include <QColor>
#include <QPalette>

#include <optional>

namespace Zadizo {

// The floating panel's look.
struct PanelStyle
{
    double cornerRadius = 0;    // the surface's corner radius
    QColor fill;                // the surface's fill
    std::optional<QColor> edge; // the surface's border; none draws no border
    double edgeWidth = 0;       // border width, used only with an edge
    std::optional<QPalette>
        appearance;            // a palette for the panel and its flyout; none inherits the application's
    double resizeDuration = 0; // seconds of the animated resize
};

} // namespace Zadizo
