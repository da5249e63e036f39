/*
 * Reads an invitation out of a reply body, with ReplyDecoder converting the keys before the fields
 * are looked up.
 */
#include "Services/RemoteInvite.h"

#include "Services/JsonRead.h"
#include "Services/ReplyDecoder.h"

namespace Zadizo {

using namespace Qt::StringLiterals;

std::optional<RemoteInvite> RemoteInvite::read(QByteArrayView body)
{
    const auto reply = ReplyDecoder::decode(body.toByteArray());
    if (!reply || !reply->isObject())
        return std::nullopt;
    const auto object = reply->toObject();
    RemoteInvite invite;
    // All three texts are needed; a partly filled invite is never returned.
    if (!JsonRead::text(object, "id"_L1, invite.id) || !JsonRead::text(object, "url"_L1, invite.url) ||
        !JsonRead::text(object, "expiresAt"_L1, invite.expiresAt))
        return std::nullopt;
    return invite;
}

} // namespace Zadizo
