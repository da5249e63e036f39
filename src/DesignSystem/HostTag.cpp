/*
 * Fixes the translated text, the font and the colours that a CapsuleTag is built with.
 */
#include "DesignSystem/HostTag.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

namespace Zadizo {

HostTag::HostTag(QWidget* parent)
    : CapsuleTag(tr("Host"), Styling::font(Theme::caption), Theme::text2, Theme::fillControl, false, parent)
{
}

} // namespace Zadizo
