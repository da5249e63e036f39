#pragma once

#include <QString>

namespace Zadizo {

// Where a copy goes: the clipboard, replaced by exactly one plain-text item.
class PlainTextClipboard
{
public:
    virtual ~PlainTextClipboard() = default;
    // Clears the clipboard and puts the text on it. True only when the clipboard holds the text afterwards.
    virtual bool put(const QString& text) = 0;

    // The application's clipboard.
    static PlainTextClipboard& system();
};

} // namespace Zadizo
