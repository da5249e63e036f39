/*
 * Tells whether a reply is a known refusal of an invitation: the status is tested first, and only
 * then is the body decoded and its "error" text compared.
 */
#include "Services/InviteRefusal.h"

#include "Services/ReplyDecoder.h"

#include <QJsonObject>

namespace Zadizo {

std::optional<InviteRefusal> inviteRefusal(qint64 status, const QByteArray& body)
{
    if (status != 409)
        return std::nullopt;
    const auto reply = ReplyDecoder::decode(body);
    if (!reply || !reply->isObject())
        return std::nullopt;
    const auto reason = reply->toObject().value(QLatin1StringView("error"));
    if (!reason.isString())
        return std::nullopt;
    if (reason.toString() == QLatin1StringView("already_in_lineup"))
        return InviteRefusal::alreadyInLineup;
    if (reason.toString() == QLatin1StringView("own_address"))
        return InviteRefusal::ownAddress;
    // An unknown reason counts as no refusal, which leaves the 409 to the caller's general error
    // handling.
    return std::nullopt;
}

} // namespace Zadizo
