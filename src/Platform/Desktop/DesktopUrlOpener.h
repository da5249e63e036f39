#pragma once

#include "Core/UrlOpener.h"

namespace Zadizo {

// The desktop's default handler for the address, through the session's own settings.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl& url) override;
};

} // namespace Zadizo
