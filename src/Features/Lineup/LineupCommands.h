#pragma once

#include "Core/Result.h"
#include "Core/Task.h"
#include "Services/EventWire.h"
#include "Services/InviteRefusal.h"
#include "Services/RemoteInvite.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Zadizo {

// The host calls of the lineup API as the lineup session needs them. Calls that change the lineup only say
// whether the service took them: the new lineup comes down the socket.
class LineupCommands
{
public:
    virtual ~LineupCommands() = default;

    virtual Task<bool> launchEvent(QString name, bool audienceJoining, QString bearer) = 0;
    virtual Task<bool> launchEvent(QString id, QString bearer) = 0;
    virtual Task<bool> endEvent(QString bearer) = 0;
    // The error holds the refusal, or nothing for any other failure.
    virtual Task<Result<Done, std::optional<InviteRefusal>>> addPresenter(QString email, QString bearer) = 0;
    virtual Task<bool> movePresenter(QString id, std::optional<QString> before, QString bearer) = 0;
    virtual Task<bool> requeuePresenter(QString id, QString bearer) = 0;
    virtual Task<bool> removePresenter(QString id, QString bearer) = 0;
    virtual Task<bool> admitRequest(QString id, QString bearer) = 0;
    virtual Task<bool> dismissRequest(QString id, QString bearer) = 0;
    virtual Task<bool> bringUp(QString presenterId, QString bearer) = 0;
    virtual Task<bool> endPitch(QString bearer) = 0;
    virtual Task<std::optional<RemoteInvite>> mintRemoteInvite(QString bearer) = 0;
    virtual Task<bool> approveRemote(QString id, QDateTime endsBy, QString bearer) = 0;
    virtual Task<bool> removeRemote(QString id, QString bearer) = 0;
    virtual Task<bool> extendEvent(qint64 minutes, QString bearer) = 0;
    virtual Task<std::optional<QList<EventWire>>> listEvents(QString bearer) = 0;
};

} // namespace Zadizo
