#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace Zadizo {

// The service's browser pages: plain HTML with inline script, read from the resources built into the
// service, sharing one style sheet (the design system's theme first) and one script. Each page takes its
// token from its own address and shows every text from the service with textContent.
class GuestPages
{
public:
    static QByteArray join();
    static QByteArray presenter();
    static QByteArray remote();
    // The sign-in approval page, with "@CSRF@" and "@NONCE@" still to fill in.
    static QByteArray approval();

    struct Font
    {
        QByteArray data;
        QByteArray type;
    };
    // One of the fonts the pages use, by file name; empty for any other name.
    static std::optional<Font> font(const QString& name);

    // The content policy every page of the service is sent with: only the script holding `nonce` runs.
    static QByteArray policy(const QByteArray& nonce);
    // Every page's headers: that policy, and no referrer, since a page's address may hold its secret.
    static QList<QPair<QByteArray, QByteArray>> headers(const QByteArray& nonce);
};

} // namespace Zadizo
