#pragma once

#include "Core/Task.h"
#include "Services/LineupSnapshot.h"
#include "Services/RemoteInvite.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Zadizo {

// What the phone handover uses of the lineup session.
class HandoverLineup
{
public:
    virtual ~HandoverLineup() = default;

    // The phones of the last snapshot, in the service's order.
    virtual QList<LineupSnapshot::Remote> remotes() const = 0;
    // Nothing without a session token or on any failure.
    virtual Task<std::optional<RemoteInvite>> mintRemoteInvite() = 0;
    // Queued behind earlier host commands; returns at once.
    virtual void removeRemote(const QString& id) = 0;
    // True when the service took the approval.
    virtual Task<bool> approveRemote(QString id, QDateTime endsBy) = 0;
};

} // namespace Zadizo
