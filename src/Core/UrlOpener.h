#pragma once

#include <QUrl>

namespace Zadizo {

// Hands an address to the desktop's default handler. Models hold one so that tests can see what would open.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // False when the desktop could not open it.
    virtual bool open(const QUrl& url) = 0;
};

// An address from the service opens only as a web page: any other scheme could start another program.
inline bool isWebURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

enum class OpenOutcome {
    opened,
    failed,  // the desktop could not open it
    refused, // not a web address; nothing was opened
};

inline OpenOutcome openWebURL(UrlOpener& opener, const QUrl& url)
{
    if (!isWebURL(url))
        return OpenOutcome::refused;
    return opener.open(url) ? OpenOutcome::opened : OpenOutcome::failed;
}

} // namespace Zadizo
