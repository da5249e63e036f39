#include "DesignSystem/InsertionLine.h"

#include "DesignSystem/DrawingMargins.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

namespace Zadizo {

namespace {
constexpr int lift = 1;
constexpr int thickness = 2;
constexpr double inset = 12;
} // namespace

InsertionLine::InsertionLine(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The widget reaches 1 above its layout place and ends 1 above its layout bottom.
    DrawingMargins::reserve(this, QMargins(0, lift, 0, -lift));
}

QSize InsertionLine::sizeHint() const
{
    return QSize(2 * static_cast<int>(inset), thickness);
}

void InsertionLine::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRectF(inset, 0, width() - 2 * inset, thickness), Theme::ink);
}

} // namespace Zadizo
