#pragma once

#include "Core/UrlOpener.h"

#include <QList>

namespace Zadizo::Test {

// Records what would have been opened, and always succeeds.
class FakeUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

} // namespace Zadizo::Test
