#pragma once

#include <QString>

namespace Zadizo {

// A menu or checkbox text shown as written: Qt reads an "&" in it as the mark of a shortcut letter and
// hides it, so a name from the service or the system goes in with every "&" doubled.
inline QString plainMenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace Zadizo
