/*
 * Turns a count into the text, font and colours of a CapsuleTag; textFor and pillFont are static,
 * so FoldRow can paint the same pill without creating one.
 */
#include "DesignSystem/CountPill.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

namespace Zadizo {

CountPill::CountPill(std::int64_t count, QWidget* parent)
    : CapsuleTag(textFor(count), pillFont(), Theme::inkOnInk, Theme::ink, true, parent)
{
}

QString CountPill::textFor(std::int64_t count)
{
    return QString::number(static_cast<qlonglong>(count));
}

QFont CountPill::pillFont()
{
    return Styling::font(Tokens::TextStyle{Theme::micro.size, Tokens::Weight::semibold, 0, false});
}

} // namespace Zadizo
