#pragma once

#include "Features/Venue/VenueOverlay.h"

namespace Zadizo {

// The small join ring in the top-trailing corner while a live picture is shown.
class JoinMark final : public RingOverlay
{
public:
    explicit JoinMark(Clock& clock = Clock::system(), QWidget* parent = nullptr);

    static QRectF discRect(QSizeF size);
    static void paint(QPainter& painter, QSizeF size, const JoinMarkCode::Digits& digits, double t);

protected:
    void draw(QPainter& painter, QSizeF size) override;
};

} // namespace Zadizo
