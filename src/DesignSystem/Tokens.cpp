#include "DesignSystem/Tokens.h"

#include "DesignSystem/DesignFonts.h"

#include <algorithm>
#include <cmath>

namespace Zadizo::Tokens {

QFont TextStyle::font() const
{
    DesignFonts::install();
    QFont font(mono ? DesignFonts::monoFamily() : DesignFonts::sansFamily());
    font.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);
    // Pixel sizes: Qt's point sizes depend on the display's dots per inch and come out larger.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    return font;
}

} // namespace Zadizo::Tokens
