/*
 * Puts plain text on the system clipboard, reporting whether it reads back unchanged.
 */
#pragma once

#include "DesignSystem/PlainTextClipboard.h"

namespace Zadizo {

class SystemClipboard final : public PlainTextClipboard
{
public:
    bool put(const QString& text) override;
};

} // namespace Zadizo
