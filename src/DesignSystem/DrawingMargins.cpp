#include "DesignSystem/DrawingMargins.h"

#include <QWidget>
#include <private/qwidget_p.h>

namespace Zadizo {

// Qt's layout items already honour these margins (styles use them for focus rings); only the setter is
// private. Qt counts them from the widget's edge inwards to the layout rectangle, hence the signs.
void DrawingMargins::reserve(QWidget* widget, const QMargins& margins)
{
    QWidgetPrivate::get(widget)->setLayoutItemMargins(-margins.left(), -margins.top(), -margins.right(),
                                                      -margins.bottom());
}

} // namespace Zadizo
