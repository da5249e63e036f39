/*
 * Passes the session's calls on to the API service and narrows the replies to what the session
 * needs. Most calls go through succeeded(), which keeps just whether the service took them, or
 * through valueOf(), which keeps the value and drops the error. addPresenter() is the exception,
 * as its caller must tell a refusal from other failures. The bearer comes in with each call, so
 * the adapter holds no session state of its own.
 */
#include "LineupAPIAdapter.h"

#include <utility>

namespace Zadizo {

namespace {

// Takes the service's task by value, so the task lives in this coroutine until its reply is in.
// The kind of error is lost here.
Task<bool> succeeded(Task<ServiceResult<Done>> call)
{
    co_return (co_await std::move(call)).ok();
}

// Nothing stands for any failure. An empty list is still a value, so listEvents() can answer "no
// events" and "could not ask" differently.
template<class T> Task<std::optional<T>> valueOf(Task<ServiceResult<T>> call)
{
    auto result = co_await std::move(call);
    if (!result)
        co_return std::nullopt;
    co_return std::move(result.value());
}

} // namespace

Task<bool> LineupAPIAdapter::launchEvent(QString name, bool audienceJoining, QString bearer)
{
    return succeeded(m_service.launchEvent(std::move(name), audienceJoining, std::move(bearer)));
}

Task<bool> LineupAPIAdapter::launchEvent(QString id, QString bearer)
{
    return succeeded(m_service.launchEvent(std::move(id), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::endEvent(QString bearer)
{
    return succeeded(m_service.endEvent(std::move(bearer)));
}

// Has three outcomes: Done when the service took the address, an error holding the refusal when it
// gave one, and an error holding nothing for the rest.
Task<Result<Done, std::optional<InviteRefusal>>> LineupAPIAdapter::addPresenter(QString email, QString bearer)
{
    const auto result = co_await m_service.addPresenter(std::move(email), std::move(bearer));
    if (result)
        co_return Done{};
    // The service's error is a variant, and the refusal is the one alternative passed on.
    if (const auto* refusal = std::get_if<InviteRefusal>(&result.error()))
        co_return std::optional(*refusal);
    // This is the error side, not success: the result holds an empty optional as its error, which
    // the session turns into Failed.
    co_return std::optional<InviteRefusal>();
}

Task<bool> LineupAPIAdapter::movePresenter(QString id, std::optional<QString> before, QString bearer)
{
    return succeeded(m_service.movePresenter(std::move(id), std::move(before), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::requeuePresenter(QString id, QString bearer)
{
    return succeeded(m_service.requeuePresenter(std::move(id), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::removePresenter(QString id, QString bearer)
{
    return succeeded(m_service.removePresenter(std::move(id), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::admitRequest(QString id, QString bearer)
{
    return succeeded(m_service.admitRequest(std::move(id), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::dismissRequest(QString id, QString bearer)
{
    return succeeded(m_service.dismissRequest(std::move(id), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::bringUp(QString presenterId, QString bearer)
{
    return succeeded(m_service.bringUp(std::move(presenterId), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::endPitch(QString bearer)
{
    return succeeded(m_service.endPitch(std::move(bearer)));
}

Task<std::optional<RemoteInvite>> LineupAPIAdapter::mintRemoteInvite(QString bearer)
{
    return valueOf(m_service.mintRemoteInvite(std::move(bearer)));
}

Task<bool> LineupAPIAdapter::approveRemote(QString id, QDateTime endsBy, QString bearer)
{
    return succeeded(m_service.approveRemote(std::move(id), std::move(endsBy), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::removeRemote(QString id, QString bearer)
{
    return succeeded(m_service.removeRemote(std::move(id), std::move(bearer)));
}

Task<bool> LineupAPIAdapter::extendEvent(qint64 minutes, QString bearer)
{
    return succeeded(m_service.extendEvent(minutes, std::move(bearer)));
}

Task<std::optional<QList<EventWire>>> LineupAPIAdapter::listEvents(QString bearer)
{
    return valueOf(m_service.listEvents(std::move(bearer)));
}

} // namespace Zadizo
