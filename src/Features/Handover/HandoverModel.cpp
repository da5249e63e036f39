#include "Features/Handover/HandoverModel.h"

#include <algorithm>

namespace Zadizo {

namespace {

bool anyAsking(const QList<LineupSnapshot::Remote>& remotes)
{
    return std::any_of(remotes.begin(), remotes.end(), [](const auto& remote) {
        return remote.status == LineupSnapshot::Remote::Status::asked;
    });
}

} // namespace

HandoverModel::HandoverModel(std::shared_ptr<HandoverLineup> lineup, Clock& clock)
    : m_lineup(std::move(lineup)), m_clock(clock)
{
}

HandoverModel::~HandoverModel()
{
    m_redraw.cancel();
}

void HandoverModel::open()
{
    const auto& now = step.peek();
    if (!std::holds_alternative<Closed>(now) && !std::holds_alternative<Failed>(now))
        return;
    acknowledged = false;
    approveFailed = false;
    endsByChoice = std::nullopt;
    draw();
}

void HandoverModel::close()
{
    rest();
    for (const auto& remote : m_lineup->remotes()) {
        if (remote.status == LineupSnapshot::Remote::Status::asked)
            m_lineup->removeRemote(remote.id);
    }
}

void HandoverModel::decline(const QString& id)
{
    m_lineup->removeRemote(id);
    acknowledged = false;
    approveFailed = false;
    draw();
}

void HandoverModel::approve(const QString& id, const QDateTime& endsBy)
{
    if (approving.peek())
        return;
    approving = true;
    approveFailed = false;
    // Not stored and not cancelled: its outcome counts even after a close or decline meanwhile.
    spawn([this, watch = m_guard.watch(), lineup = m_lineup, id, endsBy]() -> Task<> {
        const bool approved = co_await lineup->approveRemote(id, endsBy);
        if (!watch)
            co_return;
        approving = false;
        if (approved)
            rest();
        else
            approveFailed = true;
    });
}

void HandoverModel::draw()
{
    m_redraw.cancel();
    // The code on show stays until the next invitation replaces it.
    const auto& now = step.peek();
    if (std::holds_alternative<Closed>(now) || std::holds_alternative<Failed>(now))
        step = Preparing{};
    // The task starts on a later turn, when the model may be gone.
    m_redraw = spawn([this, watch = m_guard.watch()](CancelToken cancel) -> Task<> {
        if (watch)
            co_await invitation(cancel);
    });
}

void HandoverModel::rest()
{
    m_redraw.cancel();
    m_redraw = TaskHandle();
    step = Closed{};
    acknowledged = false;
    approveFailed = false;
    endsByChoice = std::nullopt;
}

Task<> HandoverModel::invitation(CancelToken cancel)
{
    const auto watch = m_guard.watch();
    const auto lineup = m_lineup;
    const auto invite = co_await lineup->mintRemoteInvite();
    if (!watch || cancel.isCancelled())
        co_return;
    if (!invite) {
        step = Failed{};
        co_return;
    }
    step = Scan{invite->url};
    // While a phone asks its code stays, but the wait goes on: once no phone asks, a fresh invitation
    // replaces one that may be near its expiry.
    do {
        if (!co_await m_clock.sleep(refreshEvery, cancel) || !watch || cancel.isCancelled())
            co_return;
    } while (anyAsking(lineup->remotes()));
    draw();
}

} // namespace Zadizo
