#pragma once

#include "Features/ControlPanel/PanelState.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the check step shows, decided from plain values: the end time, the warnings and the agreement.
namespace Zadizo::HandoverCheck {

struct EndTime
{
    // The menu's entries, in order.
    QList<QDateTime> options;
    // Absent when nothing can be offered: the event has run its full day.
    std::optional<QDateTime> shown;
};

// The host's choice while it is still offered, else the event's own end while ahead, else the quarter hour
// two hours out, else the last offer. Never writes the choice back, so a stale one simply falls through.
EndTime endTime(const QDateTime& now, const std::optional<QDateTime>& choice,
                const std::optional<QDateTime>& endsBy, const std::optional<QDateTime>& capAt);

// What to fix before the lid closes: the venue screen first, then the battery. An unreadable power source
// warns of nothing.
QStringList warnings(const VenueState& venue, std::optional<bool> onPower);

// What the host agrees to, with the end time shown or without one.
QString agreement(const std::optional<QDateTime>& endsBy);

} // namespace Zadizo::HandoverCheck
