#pragma once

#include <QByteArray>

#include <optional>

namespace Zadizo {

// Why the service refused to invite a presenter.
enum class InviteRefusal {
    alreadyInLineup, // "already_in_lineup"
    ownAddress,      // "own_address"
};

// The refusal a reply carries: only a 409 whose body names one of the known reasons.
std::optional<InviteRefusal> inviteRefusal(qint64 status, const QByteArray& body);

} // namespace Zadizo
