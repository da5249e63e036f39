/*
 * Fixes the font and colours of a CapsuleTag and leaves its text to the caller.
 */
#include "DesignSystem/OnTag.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

namespace Zadizo {

OnTag::OnTag(const QString& text, QWidget* parent)
    : CapsuleTag(text, Styling::font(Theme::caption), Theme::on, Theme::onFill, false, parent)
{
}

} // namespace Zadizo
