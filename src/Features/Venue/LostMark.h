#pragma once

#include "Features/Venue/ReconnectingPill.h"
#include "Features/Venue/VenueOverlay.h"

namespace Zadizo {

// Marks a frozen picture: an ink bar along the top edge and the reconnecting pill in the top-trailing corner.
class LostMark final : public NamedOverlay
{
public:
    explicit LostMark(Clock& clock = Clock::system(), QWidget* parent = nullptr);

    struct Layout
    {
        QRectF bar;
        ReconnectingPill::Layout pill;
        QPointF pillAt;
    };
    static Layout layout(const QString& name, QSizeF size);
    static void paint(QPainter& painter, QSizeF size, const QString& name);

protected:
    void draw(QPainter& painter, QSizeF size) override;
};

} // namespace Zadizo
