/*
 * Splits text at grapheme boundaries; toNextBoundary() returns -1 past the end, which stops the
 * loop.
 */
#include "Core/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Zadizo::Graphemes {

QList<qsizetype> boundaries(QStringView text)
{
    QList<qsizetype> result{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        result.append(at);
    return result;
}

qsizetype count(QStringView text)
{
    // The end is listed too: "ab" gives {0, 1, 2}, hence 2.
    return boundaries(text).size() - 1;
}

} // namespace Zadizo::Graphemes
