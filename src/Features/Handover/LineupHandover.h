#pragma once

#include "Features/Handover/HandoverLineup.h"

namespace Zadizo {

class LineupModel;

// The handover's view of the shared lineup session, which must outlive it.
class LineupHandover final : public HandoverLineup
{
public:
    explicit LineupHandover(LineupModel& lineup) : m_lineup(lineup) {}

    QList<LineupSnapshot::Remote> remotes() const override;
    Task<std::optional<RemoteInvite>> mintRemoteInvite() override;
    void removeRemote(const QString& id) override;
    Task<bool> approveRemote(QString id, QDateTime endsBy) override;

private:
    LineupModel& m_lineup;
};

} // namespace Zadizo
