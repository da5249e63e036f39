#pragma once

#include "Core/Result.h"
#include "Services/APIClient.h"
#include "Services/EventWire.h"
#include "Services/RemoteInvite.h"

#include <QDateTime>
#include <QList>

namespace Zadizo {

// The host's commands under /v3/host: one authenticated request each, no state. Only exactly 200 succeeds.
class LineupAPIService
{
public:
    explicit LineupAPIService(APIClient api) : m_api(std::move(api)) {}

    const APIClient& api() const { return m_api; }

    Task<ServiceResult<Done>> launchEvent(QString name, bool audienceJoining, QString bearer,
                                          CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> launchEvent(QString id, QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> endEvent(QString bearer, CancelToken cancel = {}) const;
    // A 409 with a known reason fails with InviteRefusal.
    Task<ServiceResult<Done>> addPresenter(QString email, QString bearer, CancelToken cancel = {}) const;
    // Before the presenter `before`, or at the end of the queue without it.
    Task<ServiceResult<Done>> movePresenter(QString id, std::optional<QString> before, QString bearer,
                                            CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> requeuePresenter(QString id, QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> removePresenter(QString id, QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> admitRequest(QString id, QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> dismissRequest(QString id, QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> bringUp(QString presenterId, QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> endPitch(QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<RemoteInvite>> mintRemoteInvite(QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> approveRemote(QString id, QDateTime endsBy, QString bearer,
                                            CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> removeRemote(QString id, QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<Done>> extendEvent(qint64 minutes, QString bearer, CancelToken cancel = {}) const;
    Task<ServiceResult<QList<EventWire>>> listEvents(QString bearer, CancelToken cancel = {}) const;

    // An instant as the service reads it: UTC, milliseconds, "Z".
    static QString formatTime(const QDateTime& time);

private:
    // One command whose reply body is not read.
    static Task<ServiceResult<Done>> command(APIClient api, QString path, APIClient::Method method,
                                             std::optional<QJsonValue> body, QString bearer,
                                             CancelToken cancel);
    // The same with an id inserted as one path segment between prefix and suffix.
    static Task<ServiceResult<Done>> command(APIClient api, QString prefix, QString id, QString suffix,
                                             APIClient::Method method, std::optional<QJsonValue> body,
                                             QString bearer, CancelToken cancel);

    APIClient m_api;
};

} // namespace Zadizo
