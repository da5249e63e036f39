/*
 * Implements the session's command interface on top of a LineupAPIService that it owns. The
 * session depends on the interface alone, so the service's error types do not reach it, apart from
 * the refusal of an invited presenter.
 */
#pragma once

#include "LineupCommands.h"
#include "Services/LineupAPIService.h"

namespace Zadizo {

// The lineup API service as the lineup session calls it.
class LineupAPIAdapter final : public LineupCommands
{
public:
    // The service is taken by value and moved into place, so the adapter works on its own object
    // and needs no outside one to outlive it.
    explicit LineupAPIAdapter(LineupAPIService service) : m_service(std::move(service)) {}

    // The two launches differ by their arguments: this one takes a name and whether the audience
    // may join, the next an existing id.
    Task<bool> launchEvent(QString name, bool audienceJoining, QString bearer) override;
    Task<bool> launchEvent(QString id, QString bearer) override;
    Task<bool> endEvent(QString bearer) override;
    Task<Result<Done, std::optional<InviteRefusal>>> addPresenter(QString email, QString bearer) override;
    Task<bool> movePresenter(QString id, std::optional<QString> before, QString bearer) override;
    Task<bool> requeuePresenter(QString id, QString bearer) override;
    Task<bool> removePresenter(QString id, QString bearer) override;
    Task<bool> admitRequest(QString id, QString bearer) override;
    Task<bool> dismissRequest(QString id, QString bearer) override;
    Task<bool> bringUp(QString presenterId, QString bearer) override;
    Task<bool> endPitch(QString bearer) override;
    Task<std::optional<RemoteInvite>> mintRemoteInvite(QString bearer) override;
    Task<bool> approveRemote(QString id, QDateTime endsBy, QString bearer) override;
    Task<bool> removeRemote(QString id, QString bearer) override;
    Task<bool> extendEvent(qint64 minutes, QString bearer) override;
    Task<std::optional<QList<EventWire>>> listEvents(QString bearer) override;

private:
    LineupAPIService m_service;
};

} // namespace Zadizo
