#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace Zadizo::ServiceTime {

// The service's times: an internet date-time with fractional seconds, "2026-12-19T19:00:00.000Z" or with a
// "+01:00" offset. Anything else, a time without its fraction included, reads as nothing. In UTC, to the
// millisecond (further digits are dropped).
std::optional<QDateTime> parse(QStringView text);

} // namespace Zadizo::ServiceTime
