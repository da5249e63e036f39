#pragma once

#include "Features/Venue/PlacedText.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace Zadizo {

// "Scan at " and the join site's host at the top, the code in the middle, "Or enter the code" at the bottom.
class JoinColumn
{
public:
    struct Layout
    {
        QRectF rect;
        PlacedText scanAt;
        PlacedText code;
        PlacedText enter;

        void moveBy(QPointF offset);
    };

    // The code as shown: an 8-character code (counted as user-perceived characters) as 4, a blank and 4.
    static QString shownCode(const QString& code);
    // The column's top-left and height come from frame. With fixedWidth it is exactly frame's width;
    // otherwise as wide as its widest line, frame's width being the most it may take.
    static Layout layout(const QString& code, double k, const QRectF& frame, bool fixedWidth);
    static void paint(QPainter& painter, const Layout& layout);
};

} // namespace Zadizo
