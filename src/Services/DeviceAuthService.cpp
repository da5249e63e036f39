/*
 * Runs the three requests of a device sign-in as coroutines over APIClient. The code from
 * requestCode feeds pollForToken, whose token in turn feeds fetchMe. Each coroutine copies the
 * client and reads the members it needs before its first suspension, so it does not go back to the
 * service object afterwards.
 */
#include "Services/DeviceAuthService.h"

#include <QJsonObject>

#include <limits>

namespace Zadizo {

using namespace Qt::StringLiterals;
using Duration = Clock::Duration;
using Instant = Clock::Instant;

namespace {

// The service's seconds are outside input: nothing here may wrap into a negative or tiny wait.
Duration saturatedSeconds(qint64 seconds)
{
    // The largest count of whole seconds that Duration can hold; converting a larger one would
    // overflow.
    constexpr auto most = std::chrono::duration_cast<std::chrono::seconds>(Duration::max()).count();
    if (seconds <= 0)
        return Duration::zero();
    if (seconds >= most)
        return Duration::max();
    return std::chrono::seconds(seconds);
}

// Compares against the room left instead of adding first, since the sum itself could overflow. b
// must not be negative, or the subtraction would overflow; both callers here keep to that.
Duration saturatedAdd(Duration a, Duration b)
{
    return a > Duration::max() - b ? Duration::max() : a + b;
}

Instant saturatedAdd(Instant a, Duration b)
{
    return a > Instant::max() - b ? Instant::max() : a + b;
}

} // namespace

Task<ServiceResult<DeviceAuthService::Code>> DeviceAuthService::requestCode(CancelToken cancel) const
{
    const APIClient api = m_api;
    QJsonObject request;
    request.insert(u"client_id"_s, m_clientID);
    auto reply =
        co_await api.raw(u"/api/auth/device/code"_s, APIClient::Method::post, request, std::nullopt, cancel);
    co_return APIClient::accept<Code>(reply, &readCode,
                                      u"the code reply lacks a field or has one of the wrong kind"_s);
}

Task<ServiceResult<QString>> DeviceAuthService::pollForToken(Code code, CancelToken cancel) const
{
    const APIClient api = m_api;
    QJsonObject request;
    request.insert(u"grant_type"_s, u"urn:ietf:params:oauth:grant-type:device_code"_s);
    request.insert(u"device_code"_s, code.deviceCode);
    request.insert(u"client_id"_s, m_clientID);
    Clock& clock = api.clock();
    // Fixed once, before the first wait. A lifetime of zero or less makes the deadline now, so the
    // loop ends with expired_token before any request.
    const Instant deadline =
        code.expiresIn <= 0 ? clock.now() : saturatedAdd(clock.now(), saturatedSeconds(code.expiresIn));
    Duration interval = saturatedSeconds(code.interval);

    for (;;) {
        if (clock.now() >= deadline)
            co_return ServiceError(DeviceAuthError{QStringLiteral("expired_token")});
        // Cap the wait where the clock's arithmetic ends; such a wait never ends in practice anyway.
        const Duration wait = std::min(interval, Instant::max() - clock.now());
        // The wait comes before every poll, the first included. With interval 5, expiresIn 10 and
        // instant replies, polls go out at 5 and 10 seconds, and then the check above ends the
        // loop.
        if (!co_await clock.sleep(wait, cancel))
            co_return ServiceError(Cancelled{});
        auto reply = co_await api.raw(QStringLiteral("/api/auth/device/token"), APIClient::Method::post,
                                      request, std::nullopt, cancel);
        if (!reply)
            co_return reply.error();
        // The status is not checked here, unlike in the other two calls, because the error code is
        // read from the body whatever the status.
        const auto poll = readPollReply(reply.value().data);
        if (poll.accessToken)
            co_return *poll.accessToken;
        // A reply with neither token nor error is polled again too; the deadline keeps that from
        // going on forever.
        if (!poll.error || *poll.error == u"authorization_pending"_s)
            continue;
        if (*poll.error == u"slow_down"_s) {
            // The longer interval holds for all later polls: from 5 seconds, two such replies lead
            // to 10 and then 15.
            interval = saturatedAdd(interval, slowDownStep);
            continue;
        }
        co_return ServiceError(DeviceAuthError{*poll.error});
    }
}

Task<ServiceResult<DeviceAuthService::Me>> DeviceAuthService::fetchMe(QString token, CancelToken cancel) const
{
    const APIClient api = m_api;
    auto reply =
        co_await api.raw(QStringLiteral("/v3/me"), APIClient::Method::get, std::nullopt, token, cancel);
    co_return APIClient::accept<Me>(reply, &readMe, u"the user reply lacks the user's email or name"_s);
}

} // namespace Zadizo
