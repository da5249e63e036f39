#include "Services/LineupAPIService.h"

#include "Services/InviteRefusal.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Zadizo {

using Method = APIClient::Method;
using namespace Qt::StringLiterals;

QString LineupAPIService::formatTime(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QList<EventWire>> LineupAPIService::readEvents(const QJsonValue& reply)
{
    const auto events = reply.toObject().value(QLatin1StringView("events"));
    if (!events.isArray())
        return std::nullopt;
    QList<EventWire> out;
    for (const auto& element : events.toArray()) {
        auto event = EventWire::read(element);
        if (!event)
            return std::nullopt;
        out.append(std::move(*event));
    }
    return out;
}

Task<ServiceResult<Done>> LineupAPIService::command(APIClient api, QString path, Method method,
                                                    std::optional<QJsonValue> body, QString bearer,
                                                    CancelToken cancel)
{
    auto reply = co_await api.raw(path, method, std::move(body), bearer, cancel);
    if (!reply)
        co_return reply.error();
    if (reply.value().status != 200)
        co_return ServiceError(APIError::status(reply.value().status));
    co_return Done{};
}

Task<ServiceResult<Done>> LineupAPIService::command(APIClient api, QString prefix, QString id, QString suffix,
                                                    Method method, QString bearer, CancelToken cancel)
{
    const auto segment = APIClient::pathSegment(id);
    if (!segment)
        co_return segment.error();
    co_return co_await command(std::move(api), prefix + segment.value() + suffix, method, std::nullopt, bearer,
                               cancel);
}

Task<ServiceResult<Done>> LineupAPIService::launchEvent(QString name, bool audienceJoining, QString bearer,
                                                        CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/event/launch"), Method::post,
                   QJsonObject{{"name", name}, {"audienceJoining", audienceJoining}}, bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::launchEvent(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/events/"), id, QStringLiteral("/launch"), Method::post, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::endEvent(QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/event/end"), Method::post, std::nullopt, bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::addPresenter(QString email, QString bearer, CancelToken cancel) const
{
    const APIClient api = m_api;
    QJsonObject body;
    body.insert(u"email"_s, email);
    auto reply = co_await api.raw(u"/v3/host/presenters"_s, Method::post, body, bearer, cancel);
    if (!reply)
        co_return reply.error();
    if (auto refusal = inviteRefusal(reply.value().status, reply.value().data))
        co_return ServiceError(*refusal);
    if (reply.value().status != 200)
        co_return ServiceError(APIError::status(reply.value().status));
    co_return Done{};
}

Task<ServiceResult<Done>> LineupAPIService::movePresenter(QString id, std::optional<QString> before,
                                                          QString bearer, CancelToken cancel) const
{
    const auto segment = APIClient::pathSegment(id);
    if (!segment)
        return [](ServiceError error) -> Task<ServiceResult<Done>> { co_return error; }(segment.error());
    const QJsonObject body{{"before", before ? QJsonValue(*before) : QJsonValue(QJsonValue::Null)}};
    return command(m_api, "/v3/host/presenters/" + segment.value() + "/move", Method::post, body, bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::requeuePresenter(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/presenters/"), id, QStringLiteral("/requeue"), Method::post,
                   bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::removePresenter(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/presenters/"), id, QString(), Method::delete_, bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::admitRequest(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/requests/"), id, QStringLiteral("/admit"), Method::post, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::dismissRequest(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/requests/"), id, QStringLiteral("/dismiss"), Method::post,
                   bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::bringUp(QString presenterId, QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/bring-up"), Method::post,
                   QJsonObject{{"presenterId", presenterId}}, bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::endPitch(QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/end"), Method::post, std::nullopt, bearer, cancel);
}

Task<ServiceResult<RemoteInvite>> LineupAPIService::mintRemoteInvite(QString bearer, CancelToken cancel) const
{
    const APIClient api = m_api;
    auto reply = co_await api.raw(QStringLiteral("/v3/host/remote"), Method::post, std::nullopt, bearer, cancel);
    if (!reply)
        co_return reply.error();
    if (reply.value().status != 200)
        co_return ServiceError(APIError::status(reply.value().status));
    const auto body = APIClient::decode(reply.value().data);
    if (!body)
        co_return body.error();
    if (auto invite = RemoteInvite::read(body.value()))
        co_return *invite;
    co_return ServiceError(DecodingFailure{QStringLiteral("the invitation lacks its id, url or expiry")});
}

Task<ServiceResult<Done>> LineupAPIService::approveRemote(QString id, QDateTime endsBy, QString bearer,
                                                          CancelToken cancel) const
{
    const auto segment = APIClient::pathSegment(id);
    if (!segment)
        return [](ServiceError error) -> Task<ServiceResult<Done>> { co_return error; }(segment.error());
    return command(m_api, "/v3/host/remotes/" + segment.value() + "/approve", Method::post,
                   QJsonObject{{"endsBy", formatTime(endsBy)}}, bearer, cancel);
}

Task<ServiceResult<Done>> LineupAPIService::removeRemote(QString id, QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/remotes/"), id, QStringLiteral("/remove"), Method::post, bearer,
                   cancel);
}

Task<ServiceResult<Done>> LineupAPIService::extendEvent(qint64 minutes, QString bearer, CancelToken cancel) const
{
    return command(m_api, QStringLiteral("/v3/host/event/extend"), Method::post,
                   QJsonObject{{"minutes", minutes}}, bearer, cancel);
}

Task<ServiceResult<QList<EventWire>>> LineupAPIService::listEvents(QString bearer, CancelToken cancel) const
{
    const APIClient api = m_api;
    auto reply = co_await api.raw(QStringLiteral("/v3/host/events"), Method::get, std::nullopt, bearer, cancel);
    if (!reply)
        co_return reply.error();
    if (reply.value().status != 200)
        co_return ServiceError(APIError::status(reply.value().status));
    const auto body = APIClient::decode(reply.value().data);
    if (!body)
        co_return body.error();
    if (auto events = readEvents(body.value()))
        co_return *events;
    co_return ServiceError(DecodingFailure{QStringLiteral("the events reply is not a list of readable events")});
}

} // namespace Zadizo
