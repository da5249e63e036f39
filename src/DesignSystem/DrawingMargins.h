#pragma once

#include <QMargins>

class QWidget;

namespace Zadizo {

// Room a widget paints in beyond the rectangle that layouts give it (a ring around an avatar, a field
// swinging sideways). Layouts keep placing the widget by its layout rectangle, so neighbours do not
// move, while the widget itself is that much larger and nothing it draws there is clipped.
class DrawingMargins
{
public:
    static void reserve(QWidget* widget, const QMargins& margins);
};

} // namespace Zadizo
