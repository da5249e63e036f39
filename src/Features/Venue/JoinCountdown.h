#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The seconds left while the join code is on the venue screen, as the join card counts them down.
namespace Zadizo::JoinCountdown {

// Whole seconds from now to until, the fraction dropped, never below 0; 0 with no deadline.
long long secondsLeft(const std::optional<QDateTime>& until, const QDateTime& now);
// The number followed by "s", such as "29s".
QString text(const std::optional<QDateTime>& until, const QDateTime& now);

} // namespace Zadizo::JoinCountdown
