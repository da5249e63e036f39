#pragma once

#include "Features/Venue/JoinMarkCode.h"

#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace Zadizo {

// The scannable join ring: an ink ring on a black disc whose thickness around the circle carries the code.
// Drawn inside the holding screen's join block, the join card and the corner join mark.
namespace JoinMarkDisc {

// Both edges at time t in one path, meant for an even-odd fill: each a closed 120-point polygon that starts
// straight above the centre and runs clockwise on screen. The disc is the largest circle centred in area.
QPainterPath ring(const QRectF& area, const JoinMarkCode::Digits& digits, double t);
// The black disc with the ink ring on it.
void paint(QPainter& painter, const QRectF& area, const JoinMarkCode::Digits& digits, double t);

} // namespace JoinMarkDisc

} // namespace Zadizo
