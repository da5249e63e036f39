#include "DesignSystem/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Zadizo {

bool SystemClipboard::put(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    auto* item = new QMimeData;
    item->setText(text);
    clipboard->setMimeData(item);
    // A write can fail silently (no clipboard owner, a manager taking over); read it back.
    const QMimeData* held = clipboard->mimeData();
    return held && held->hasText() && held->text() == text;
}

PlainTextClipboard& PlainTextClipboard::system()
{
    static SystemClipboard clipboard;
    return clipboard;
}

} // namespace Zadizo
