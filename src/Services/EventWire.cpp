#include "Services/EventWire.h"

#include "Services/JsonRead.h"

namespace Zadizo {

using namespace Qt::StringLiterals;

std::optional<EventWire> EventWire::read(const QJsonValue& value)
{
    static constexpr std::array statuses{"draft"_L1, "live"_L1, "interrupted"_L1, "ended"_L1};
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    EventWire event;
    if (!JsonRead::text(object, "id"_L1, event.id) || !JsonRead::text(object, "name"_L1, event.name) ||
        !JsonRead::enumeration(object.value("status"_L1), statuses, event.status) ||
        !JsonRead::boolean(object, "audienceJoining"_L1, event.audienceJoining) ||
        !JsonRead::text(object, "joinCode"_L1, event.joinCode) ||
        !JsonRead::text(object, "joinUrl"_L1, event.joinUrl) ||
        !JsonRead::optionalText(object, "launchedAt"_L1, event.launchedAt) ||
        !JsonRead::optionalText(object, "endedAt"_L1, event.endedAt) ||
        !JsonRead::optionalText(object, "endsBy"_L1, event.endsBy) ||
        !JsonRead::optionalText(object, "capAt"_L1, event.capAt) ||
        !JsonRead::optionalText(object, "sponsor"_L1, event.sponsor))
        return std::nullopt;
    return event;
}

size_t qHash(const EventWire& event, size_t seed)
{
    return qHashMulti(seed, event.id, event.name, int(event.status), event.audienceJoining, event.joinCode,
                      event.joinUrl, event.launchedAt.value_or(QString()),
                      event.endedAt.value_or(QString()), event.endsBy.value_or(QString()),
                      event.capAt.value_or(QString()), event.sponsor.value_or(QString()));
}

} // namespace Zadizo
