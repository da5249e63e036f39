#pragma once

#include "Features/Venue/PlacedText.h"
#include "Features/Venue/VenueOverlay.h"

namespace Zadizo {

// The presenter's name on a black capsule in the bottom-leading corner, over their picture.
class NameCard final : public NamedOverlay
{
public:
    explicit NameCard(Clock& clock = Clock::system(), QWidget* parent = nullptr);

    struct Layout
    {
        double k;
        QRectF capsule;
        PlacedText name;
    };
    static Layout layout(const QString& name, QSizeF size);
    static void paint(QPainter& painter, QSizeF size, const QString& name);

protected:
    void draw(QPainter& painter, QSizeF size) override;
};

} // namespace Zadizo
