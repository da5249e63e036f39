/*
 * Passes a URL to Qt's desktop services and returns their answer.
 */
#include "Platform/Desktop/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace Zadizo {

bool DesktopUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace Zadizo
