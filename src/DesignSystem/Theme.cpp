/*
 * Picks avatar colours by list position and writes colours as CSS hex text.
 */
#include "DesignSystem/Theme.h"

#include <algorithm>
#include <cmath>

namespace Zadizo::Theme {

QColor avatarColor(long long index)
{
    const auto size = static_cast<long long>(avatarPalette.size());
    // The remainder of a negative index is negative, so size is added before the second modulo: -1
    // gives 5, the last of six.
    return avatarPalette[static_cast<std::size_t>(((index % size) + size) % size)];
}

QString css(const QColor& color)
{
    // An invalid colour is written as opaque black. White at opacity 0.06 becomes "#ffffff0f",
    // since 0.06 * 255 rounds to 15.
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
    const auto hex = [](float component) {
        const long value = std::lround(static_cast<double>(std::clamp(component, 0.0f, 1.0f)) * 255.0);
        return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
    };
    QString text = QStringLiteral("#") + hex(rgb.redF()) + hex(rgb.greenF()) + hex(rgb.blueF());
    if (rgb.alphaF() < 1.0f)
        text += hex(rgb.alphaF());
    return text;
}

} // namespace Zadizo::Theme
