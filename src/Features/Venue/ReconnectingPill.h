#pragma once

#include "DesignSystem/FittedText.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace Zadizo {

// "Reconnecting " and the presenter's name on a capsule: light with dark text and a shadow over a frozen
// picture, faint with light text on the holding screen.
class ReconnectingPill
{
public:
    enum class Place { overFeed, onHolding };

    // Positions relative to the pill's top-left corner.
    struct Layout
    {
        Place place;
        double scale;
        QSizeF size;
        QRectF symbol;
        QRectF textRect;
        FittedText text;
        // The text drawn: the whole text when it fits, trailing blank included, else the cut line.
        QString shown;
    };

    // The localised text with the name put in.
    static QString text(const QString& name);
    // One line in at most availableWidth for the whole pill, the text shrinking to 60 % before it is cut.
    static Layout layout(const QString& name, double scale, Place place, double availableWidth);
    static void paint(QPainter& painter, const Layout& layout, QPointF topLeft);
};

} // namespace Zadizo
