#pragma once

#include <QJsonValue>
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

    // From a reply whose keys were already turned into camel case.
    static std::optional<RemoteInvite> read(const QJsonValue& value);
};

} // namespace Zadizo
