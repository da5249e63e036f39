#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Zadizo {

// A phone-pairing invitation: the address the phone opens and when it stops working (text, not parsed here).
struct RemoteInvite
{
    QString id;
    QString url;
    QString expiresAt;

    friend bool operator==(const RemoteInvite&, const RemoteInvite&) = default;

    // From a reply body; expires_at serves as expiresAt.
    static std::optional<RemoteInvite> read(QByteArrayView body);
};

} // namespace Zadizo
