#pragma once

#include "DesignSystem/FittedText.h"

#include <QRectF>

namespace Zadizo {

// A fitted text and the rectangle its lines are drawn in.
struct PlacedText
{
    FittedText text;
    QRectF rect;
};

} // namespace Zadizo
