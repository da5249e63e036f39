/*
 * Fixes the widget's height at 1 and fills a strip across it: a width of 300 paints from 8 to 292.
 */
#include "DesignSystem/RowDivider.h"

#include "DesignSystem/Theme.h"

#include <QPainter>

namespace Zadizo {

RowDivider::RowDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRectF(8, 0, width() - 16, 1), Theme::lineHairline);
}

} // namespace Zadizo
