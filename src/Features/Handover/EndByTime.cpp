/*
 * Works out the end times to offer and how far off they are, from the instants passed in and
 * without reading a clock, so callers should use one now for both options and away.
 */
#include "EndByTime.h"

#include <cmath>

namespace Zadizo::EndByTime {

namespace {
constexpr qint64 quarterHourMs = 900 * 1000;
} // namespace

QDateTime roundedUpToQuarterHour(const QDateTime& t)
{
    const qint64 ms = t.toMSecsSinceEpoch();
    qint64 marks = ms / quarterHourMs;
    // Division drops the remainder, so a time past a mark moves to the next one and a time on a
    // mark stays: 15:07 gives 15:15, and 15:15 gives 15:15.
    if (ms % quarterHourMs > 0)
        ++marks;
    return QDateTime::fromMSecsSinceEpoch(marks * quarterHourMs, Qt::UTC);
}

QList<QDateTime> options(const QDateTime& now, const std::optional<QDateTime>& capAt,
                         const std::optional<QDateTime>& current)
{
    QList<QDateTime> list;
    if (current && *current > now)
        list.append(*current);
    for (const auto hours : hoursOnOffer) {
        const auto offer = roundedUpToQuarterHour(now.addSecs(hours * 3600));
        if (capAt && offer > *capAt)
            continue;
        // Only the current end can repeat an offer, as the offers lie at least an hour apart.
        if (list.contains(offer))
            continue;
        list.append(offer);
    }
    // With less than an hour left before the cap, the cap itself may be the one offer.
    if (list.isEmpty() && capAt && *capAt > now)
        list.append(*capAt);
    return list;
}

QString away(const QDateTime& date, const QDateTime& now)
{
    const double seconds = static_cast<double>(now.msecsTo(date)) / 1000.0;
    const auto minutes = static_cast<std::int64_t>(std::round(seconds / 60.0));
    if (minutes <= 44)
        return QStringLiteral("in %1 min").arg(minutes);
    // Counted in half hours: 74 minutes round to 2, "in 1 hour", and 75 round to 3, "in 1.5
    // hours".
    const auto halfHours = static_cast<std::int64_t>(std::round(static_cast<double>(minutes) / 30.0));
    if (halfHours == 2)
        return QStringLiteral("in 1 hour");
    if (halfHours % 2 != 0)
        return QStringLiteral("in %1.5 hours").arg(halfHours / 2);
    return QStringLiteral("in %1 hours").arg(halfHours / 2);
}

} // namespace Zadizo::EndByTime
