#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace Zadizo::EndByTime {

// Hours from now offered as the event's end; 5 and 7 are left out on purpose.
inline constexpr std::array<std::int64_t, 6> hoursOnOffer{1, 2, 3, 4, 6, 8};

// The end times to offer, in the order to show: the current end first (when still ahead), then each offer
// rounded up to a quarter hour, skipping those past the cap.
QList<QDateTime> options(const QDateTime& now, const std::optional<QDateTime>& capAt,
                         const std::optional<QDateTime>& current);

// The quarter-hour mark at or after t (those counted from 2001-01-01 UTC fall on those counted from 1970).
QDateTime roundedUpToQuarterHour(const QDateTime& t);

// "in 40 min", "in 1 hour", "in 2.5 hours", ...
QString away(const QDateTime& date, const QDateTime& now);

} // namespace Zadizo::EndByTime
