#pragma once

#include <QList>
#include <QStringView>

// User-perceived characters: a letter with its combining marks, an emoji with its modifiers and joiners,
// a flag. What a reader counts as one character, and the smallest piece text may be cut to.
namespace Zadizo::Graphemes {

// Where each character starts, then the end of the text; {0} for an empty text.
QList<qsizetype> boundaries(QStringView text);
qsizetype count(QStringView text);

} // namespace Zadizo::Graphemes
