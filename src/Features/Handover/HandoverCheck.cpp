/*
 * Decides the check step's contents from its arguments alone and changes nothing, so it can be
 * called again at each render. The end time shown comes from the list EndByTime::options builds.
 */
#include "Features/Handover/HandoverCheck.h"

#include "Features/ControlPanel/PanelText.h"
#include "Features/Handover/EndByTime.h"

namespace Zadizo::HandoverCheck {

EndTime endTime(const QDateTime& now, const std::optional<QDateTime>& choice,
                const std::optional<QDateTime>& endsBy, const std::optional<QDateTime>& capAt)
{
    // At 14:07 with no cap and no end set, 16:15 is shown. A choice of 17:15 holds through 14:15;
    // just after that the offers move to 15:30, 16:30, 17:30 and on, and 16:30 is shown. With a
    // cap of 15:20 only 15:15 is offered, so that last offer is shown.
    EndTime result{EndByTime::options(now, capAt, endsBy), std::nullopt};
    if (choice && result.options.contains(*choice))
        result.shown = choice;
    else if (endsBy && *endsBy > now)
        result.shown = endsBy;
    else if (const QDateTime candidate = EndByTime::roundedUpToQuarterHour(now.addSecs(7200));
             result.options.contains(candidate))
        result.shown = candidate;
    else if (!result.options.isEmpty())
        result.shown = result.options.last();
    return result;
}

QStringList warnings(const VenueState& venue, std::optional<bool> onPower)
{
    QStringList notes;
    if (!venue.isConnected())
        notes.append(QStringLiteral("No venue screen is connected. Connect it before you close the lid"));
    // True only for a reading of false. An empty reading does not equal false, whereas testing
    // !onPower would warn on it too.
    if (onPower == false)
        notes.append(QStringLiteral("This computer is on battery. Plug it in before you close the lid: on "
                                    "battery, a closed computer goes to sleep"));
    return notes;
}

QString agreement(const std::optional<QDateTime>& endsBy)
{
    const QString tail = endsBy ? QStringLiteral("at ") + PanelText::timeOfDay(*endsBy) +
                                      QStringLiteral(" once nobody is presenting")
                                : QStringLiteral("at its end time");
    return QStringLiteral("With the lid closed, this computer stays awake and keeps your event on the venue "
                          "screen. ") +
           QStringLiteral("It ends when you end it from your phone, ") + tail + QStringLiteral(", ") +
           QStringLiteral("or 30 minutes after the charger or the venue screen is unplugged.");
}

} // namespace Zadizo::HandoverCheck
