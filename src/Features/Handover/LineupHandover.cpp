/*
 * Forwards each handover call to the shared LineupModel, so phone removals join that model's
 * command queue and the phones read here are those of its last applied snapshot.
 */
#include "Features/Handover/LineupHandover.h"

#include "Features/Lineup/LineupModel.h"

namespace Zadizo {

QList<LineupSnapshot::Remote> LineupHandover::remotes() const
{
    return m_lineup.remotes.peek();
}

Task<std::optional<RemoteInvite>> LineupHandover::mintRemoteInvite()
{
    return m_lineup.mintRemoteInvite();
}

void LineupHandover::removeRemote(const QString& id)
{
    m_lineup.removeRemote(id);
}

Task<bool> LineupHandover::approveRemote(QString id, QDateTime endsBy)
{
    return m_lineup.approveRemote(std::move(id), std::move(endsBy));
}

} // namespace Zadizo
