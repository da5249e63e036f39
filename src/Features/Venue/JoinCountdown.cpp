/*
 * Turns a deadline and the current time into whole seconds and their label.
 */
#include "Features/Venue/JoinCountdown.h"

#include <QCoreApplication>

namespace Zadizo::JoinCountdown {

long long secondsLeft(const std::optional<QDateTime>& until, const QDateTime& now)
{
    if (!until || !until->isValid() || !now.isValid())
        return 0;
    // Integer division drops the fraction towards zero.
    const qint64 millis = now.msecsTo(*until);
    // With 29999 ms left this gives 29, and during the last 999 ms it already gives 0.
    return millis > 0 ? millis / 1000 : 0;
}

QString text(const std::optional<QDateTime>& until, const QDateTime& now)
{
    return QCoreApplication::translate("JoinCard", "%1s").arg(secondsLeft(until, now));
}

} // namespace Zadizo::JoinCountdown
