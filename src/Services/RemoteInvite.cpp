#include "Services/RemoteInvite.h"

#include "Services/JsonRead.h"

namespace Zadizo {

using namespace Qt::StringLiterals;

std::optional<RemoteInvite> RemoteInvite::read(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    RemoteInvite invite;
    if (!JsonRead::text(object, "id"_L1, invite.id) || !JsonRead::text(object, "url"_L1, invite.url) ||
        !JsonRead::text(object, "expiresAt"_L1, invite.expiresAt))
        return std::nullopt;
    return invite;
}

} // namespace Zadizo
