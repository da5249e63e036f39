#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace Zadizo {

// The guests' pages: plain HTML with inline script, read from the resources built into the service. Each
// page takes its token from its own address and shows every text from the service with textContent.
class GuestPages
{
public:
    static QByteArray join();
    static QByteArray presenter();
    static QByteArray remote();

    // The content policy every page of the service is sent with: only the script holding `nonce` runs.
    static QByteArray policy(const QByteArray& nonce);
    // Every page's headers: that policy, and no referrer, since a page's address may hold its secret.
    static QList<QPair<QByteArray, QByteArray>> headers(const QByteArray& nonce);
};

} // namespace Zadizo
