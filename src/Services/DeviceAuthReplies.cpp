/*
 * Reads the bodies of the three device sign-in replies into plain records. Each reader decodes the
 * JSON through ReplyDecoder and then picks out its fields; readCode and readMe give nothing unless
 * every field is readable, while readPollReply always returns a record and leaves the judgement to
 * the polling loop.
 */
#include "Services/DeviceAuthService.h"

#include "Services/JsonRead.h"
#include "Services/ReplyDecoder.h"

#include <QJsonObject>

namespace Zadizo {

using namespace Qt::StringLiterals;

namespace {

// Leaves out untouched when it returns false.
bool integer(const QJsonObject& object, QLatin1StringView key, qint64& out)
{
    const auto value = object.value(key);
    if (!value.isDouble())
        return false;
    // Two different fallbacks come back only when the number is no whole 64-bit value (fractional, out of
    // range).
    const auto number = value.toInteger(0);
    // For 2.5 the calls return 0 and 1, so it is refused; for 5 both return 5.
    if (number != value.toInteger(1))
        return false;
    out = number;
    return true;
}

} // namespace

std::optional<DeviceAuthService::Code> DeviceAuthService::readCode(QByteArrayView body)
{
    const auto reply = ReplyDecoder::decode(body.toByteArray());
    if (!reply || !reply->isObject())
        return std::nullopt;
    const auto object = reply->toObject();
    Code code;
    QString verification;
    if (!JsonRead::text(object, "deviceCode"_L1, code.deviceCode) ||
        !JsonRead::text(object, "userCode"_L1, code.userCode) ||
        !JsonRead::text(object, "verificationUriComplete"_L1, verification) ||
        !integer(object, "interval"_L1, code.interval) || !integer(object, "expiresIn"_L1, code.expiresIn))
        return std::nullopt;
    code.verificationURL = QUrl(verification, QUrl::StrictMode);
    // A relative reference such as "/activate" parses as a valid URL, so the scheme is checked as
    // well.
    if (!code.verificationURL.isValid() || code.verificationURL.scheme().isEmpty())
        return std::nullopt;
    return code;
}

// Both fields stay empty for an unreadable body, which pollForToken treats like a pending sign-in
// and asks again. A field that is not a string counts as absent.
DeviceAuthService::PollReply DeviceAuthService::readPollReply(QByteArrayView body)
{
    PollReply poll;
    const auto reply = ReplyDecoder::decode(body.toByteArray());
    if (!reply || !reply->isObject())
        return poll;
    const auto object = reply->toObject();
    if (const auto token = object.value("accessToken"_L1); token.isString())
        poll.accessToken = token.toString();
    if (const auto error = object.value("error"_L1); error.isString())
        poll.error = error.toString();
    return poll;
}

std::optional<DeviceAuthService::Me> DeviceAuthService::readMe(QByteArrayView body)
{
    const auto reply = ReplyDecoder::decode(body.toByteArray());
    if (!reply)
        return std::nullopt;
    // toObject gives an empty object for any other JSON value, so a reply that is an array or a
    // number fails at the check below.
    const auto user = reply->toObject().value("user"_L1);
    if (!user.isObject())
        return std::nullopt;
    Me me;
    if (!JsonRead::text(user.toObject(), "email"_L1, me.email) ||
        !JsonRead::text(user.toObject(), "name"_L1, me.name))
        return std::nullopt;
    return me;
}

} // namespace Zadizo
