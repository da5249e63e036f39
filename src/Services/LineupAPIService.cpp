/*
 * Turns host actions into HTTP requests and their replies into typed results. Most methods only
 * choose a path, a verb and a body and return the task from command(), which sends the request and
 * reduces the reply to success or an error. Methods that need the reply's body, for a refusal, an
 * invitation or a list, call the client's raw() themselves. An id that becomes part of a path goes
 * through APIClient::pathSegment() first. The bearer text and the cancel token are handed on with
 * each request, and nothing is kept between calls.
 */
#include "Services/LineupAPIService.h"

#include "Services/InviteRefusal.h"

#include <QJsonObject>

namespace Zadizo {

using Method = APIClient::Method;
using namespace Qt::StringLiterals;

namespace {

QJsonObject object(const QString& key, const QJsonValue& value)
{
    QJsonObject body;
    body.insert(key, value);
    return body;
}

// A command's reply carries nothing beyond its status.
ServiceResult<Done> accepted(const ServiceResult<APIClient::Response>& reply)
{
    // The reader gives Done whatever the body holds, so an empty or unexpected body does not turn
    // an accepted command into an error.
    return APIClient::accept<Done>(
        reply, [](const QByteArray&) { return std::optional(Done{}); }, QString());
}

} // namespace

// Converting to UTC first gives one form with a closing Z: 14:30 at two hours ahead of UTC is
// written as 12:30:00.000Z after the date.
QString LineupAPIService::formatTime(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Works only on its parameters, taken by value into the coroutine frame, so a suspended request
// does not depend on the service object or the caller's variables.
Task<ServiceResult<Done>> LineupAPIService::command(APIClient api, QString path, Method method,
                                                    std::optional<QJsonValue> body, QString bearer,
                                                    CancelToken cancel)
{
    const auto reply = co_await api.raw(path, method, std::move(body), bearer, cancel);
    co_return accepted(reply);
}

Task<ServiceResult<Done>> LineupAPIService::command(APIClient api, QString prefix, QString id, QString suffix,
                                                    Method method, std::optional<QJsonValue> body,
                                                    QString bearer, CancelToken cancel)
{
    const auto segment = APIClient::pathSegment(id);
    // An id that cannot be made into a path segment ends here with that error, and no request is
    // sent.
    if (!segment)
        co_return segment.error();
    // With the segment r7, admitRequest() gets the path /v3/host/requests/r7/admit.
    co_return co_await command(std::move(api), prefix + segment.value() + suffix, method, std::move(body),
                               bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::launchEvent(QString name, bool audienceJoining, QString bearer,
                                                        CancelToken cancel) const
{
    auto body = object(u"name"_s, name);
    body.insert(u"audienceJoining"_s, audienceJoining);
    return command(m_api, u"/v3/host/event/launch"_s, Method::post, body, bearer, cancel);
}

// Chosen over the launch by name when the second argument is text rather than a bool; the event is
// addressed by its id in the path and no body is sent.
Task<ServiceResult<Done>> LineupAPIService::launchEvent(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, u"/v3/host/events/"_s, id, u"/launch"_s, Method::post, std::nullopt, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::endEvent(QString bearer, CancelToken cancel) const
{
    return command(m_api, u"/v3/host/event/end"_s, Method::post, std::nullopt, bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::addPresenter(QString email, QString bearer,
                                                         CancelToken cancel) const
{
    // The copy lives in this coroutine's frame, so the client that raw() is called on stays alive
    // across the suspension even if the service goes away.
    const APIClient api = m_api;
    const auto reply =
        co_await api.raw(u"/v3/host/presenters"_s, Method::post, object(u"email"_s, email), bearer, cancel);
    // A known refusal becomes its own ServiceError; everything else, including a 409 with another
    // reason, goes on to accepted(). The check comes first because a failed request has no status
    // or body to look at.
    if (reply)
        if (auto refusal = inviteRefusal(reply.value().status, reply.value().data))
            co_return ServiceError(*refusal);
    co_return accepted(reply);
}

Task<ServiceResult<Done>> LineupAPIService::movePresenter(QString id, std::optional<QString> before,
                                                          QString bearer, CancelToken cancel) const
{
    // Without a before the member is sent as an explicit null, not left out: {"before": null}.
    const auto body = object(u"before"_s, before ? QJsonValue(*before) : QJsonValue(QJsonValue::Null));
    return command(m_api, u"/v3/host/presenters/"_s, id, u"/move"_s, Method::post, body, bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::requeuePresenter(QString id, QString bearer,
                                                             CancelToken cancel) const
{
    return command(m_api, u"/v3/host/presenters/"_s, id, u"/requeue"_s, Method::post, std::nullopt, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::removePresenter(QString id, QString bearer,
                                                            CancelToken cancel) const
{
    return command(m_api, u"/v3/host/presenters/"_s, id, QString(), Method::delete_, std::nullopt, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::admitRequest(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, u"/v3/host/requests/"_s, id, u"/admit"_s, Method::post, std::nullopt, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::dismissRequest(QString id, QString bearer,
                                                           CancelToken cancel) const
{
    return command(m_api, u"/v3/host/requests/"_s, id, u"/dismiss"_s, Method::post, std::nullopt, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::bringUp(QString presenterId, QString bearer,
                                                    CancelToken cancel) const
{
    // Here the id travels in the body, so it needs no path segment and the shorter command() is
    // used.
    return command(m_api, u"/v3/host/bring-up"_s, Method::post, object(u"presenterId"_s, presenterId), bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::endPitch(QString bearer, CancelToken cancel) const
{
    return command(m_api, u"/v3/host/end"_s, Method::post, std::nullopt, bearer, cancel);
}

Task<ServiceResult<RemoteInvite>> LineupAPIService::mintRemoteInvite(QString bearer, CancelToken cancel) const
{
    const APIClient api = m_api;
    const auto reply = co_await api.raw(u"/v3/host/remote"_s, Method::post, std::nullopt, bearer, cancel);
    co_return APIClient::accept<RemoteInvite>(reply, &RemoteInvite::read,
                                              u"the invitation lacks its id, url or expiry"_s);
}

Task<ServiceResult<Done>> LineupAPIService::approveRemote(QString id, QDateTime endsBy, QString bearer,
                                                          CancelToken cancel) const
{
    return command(m_api, u"/v3/host/remotes/"_s, id, u"/approve"_s, Method::post,
                   object(u"endsBy"_s, formatTime(endsBy)), bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::removeRemote(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, u"/v3/host/remotes/"_s, id, u"/remove"_s, Method::post, std::nullopt, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::extendEvent(qint64 minutes, QString bearer,
                                                        CancelToken cancel) const
{
    return command(m_api, u"/v3/host/event/extend"_s, Method::post, object(u"minutes"_s, minutes), bearer,
                   cancel);
}

Task<ServiceResult<QList<EventWire>>> LineupAPIService::listEvents(QString bearer, CancelToken cancel) const
{
    const APIClient api = m_api;
    const auto reply = co_await api.raw(u"/v3/host/events"_s, Method::get, std::nullopt, bearer, cancel);
    // The reader gives nothing if a single event is unreadable, so callers do not get a silently
    // shortened list.
    co_return APIClient::accept<QList<EventWire>>(reply, &EventWire::readEventsReply,
                                                  u"the events reply is not a list of readable events"_s);
}

} // namespace Zadizo
