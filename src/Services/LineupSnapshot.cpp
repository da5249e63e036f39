#include "Services/LineupSnapshot.h"

#include "Services/JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Zadizo {

using namespace Qt::StringLiterals;

namespace {

// One list element that may fail to read: the failure is dropped with the element.
template<class T>
struct Lenient
{
    std::optional<T> value;
    static Lenient read(const QJsonValue& json) { return {T::read(json)}; }
};

// Absent or null gives an empty list; a present value that is not an array fails the snapshot.
template<class T>
bool list(const QJsonObject& object, QLatin1StringView key, bool required, QList<T>& out)
{
    const auto value = object.value(key);
    if (!required && (value.isUndefined() || value.isNull()))
        return true;
    if (!value.isArray())
        return false;
    const auto array = value.toArray();
    out.reserve(array.size());
    for (const auto& element : array)
        if (auto item = Lenient<T>::read(element).value)
            out.append(std::move(*item));
    return true;
}

} // namespace

std::optional<LineupSnapshot::Presenter> LineupSnapshot::Presenter::read(const QJsonValue& value)
{
    static constexpr std::array statuses{"invited"_L1, "joined"_L1, "ready"_L1, "presenting"_L1, "done"_L1};
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    Presenter presenter;
    if (!JsonRead::text(object, "id"_L1, presenter.id) ||
        !JsonRead::optionalText(object, "email"_L1, presenter.email) ||
        !JsonRead::optionalText(object, "name"_L1, presenter.name) ||
        !JsonRead::enumeration(object.value("status"_L1), statuses, presenter.status) ||
        !JsonRead::text(object, "link"_L1, presenter.link))
        return std::nullopt;
    return presenter;
}

std::optional<LineupSnapshot::Request> LineupSnapshot::Request::read(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    Request request;
    if (!JsonRead::text(object, "id"_L1, request.id) || !JsonRead::text(object, "name"_L1, request.name) ||
        !JsonRead::text(object, "requestedAt"_L1, request.requestedAt) ||
        !JsonRead::optionalBoolean(object, "askedAgain"_L1, request.askedAgain))
        return std::nullopt;
    return request;
}

std::optional<LineupSnapshot::LivePitch> LineupSnapshot::LivePitch::read(const QJsonValue& value)
{
    static constexpr std::array screens{"own"_L1, "connected"_L1, "lost"_L1};
    static constexpr std::array legs{"none"_L1, "up"_L1, "ended"_L1, "lost"_L1};
    // The leg a screen implies when the service sends none we can read.
    static constexpr std::array fallbackLegs{Leg::none, Leg::up, Leg::ended};
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    LivePitch live;
    if (!JsonRead::text(object, "presenterId"_L1, live.presenterId) ||
        !JsonRead::text(object, "startedAt"_L1, live.startedAt) ||
        !JsonRead::enumeration(object.value("screen"_L1), screens, live.screen))
        return std::nullopt;
    if (!JsonRead::enumeration(object.value("leg"_L1), legs, live.leg))
        live.leg = fallbackLegs[static_cast<std::size_t>(live.screen)];
    return live;
}

std::optional<LineupSnapshot::Remote> LineupSnapshot::Remote::read(const QJsonValue& value)
{
    static constexpr std::array statuses{"asked"_L1, "approved"_L1};
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    Remote remote;
    if (!JsonRead::text(object, "id"_L1, remote.id) || !JsonRead::text(object, "label"_L1, remote.label) ||
        !JsonRead::text(object, "code"_L1, remote.code) ||
        !JsonRead::enumeration(object.value("status"_L1), statuses, remote.status) ||
        !JsonRead::boolean(object, "connected"_L1, remote.connected))
        return std::nullopt;
    return remote;
}

std::optional<LineupSnapshot> LineupSnapshot::read(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto object = value.toObject();
    LineupSnapshot snapshot;
    const auto event = object.value("event"_L1);
    if (!event.isUndefined() && !event.isNull()) {
        snapshot.event = EventWire::read(event);
        if (!snapshot.event)
            return std::nullopt;
    }
    if (!list(object, "presenters"_L1, true, snapshot.presenters) ||
        !list(object, "requests"_L1, false, snapshot.requests) ||
        !list(object, "dismissed"_L1, false, snapshot.dismissed) ||
        !list(object, "remotes"_L1, false, snapshot.remotes))
        return std::nullopt;
    const auto live = object.value("live"_L1);
    if (!live.isUndefined() && !live.isNull()) {
        snapshot.live = LivePitch::read(live);
        if (!snapshot.live)
            return std::nullopt;
    }
    return snapshot;
}

std::optional<LineupSnapshot> LineupSnapshot::read(const QByteArray& json)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return read(QJsonValue(document.object()));
}

size_t qHash(const LineupSnapshot::Presenter& presenter, size_t seed)
{
    return qHashMulti(seed, presenter.id, presenter.email.value_or(QString()), presenter.email.has_value(),
                      presenter.name.value_or(QString()), presenter.name.has_value(), int(presenter.status),
                      presenter.link);
}

size_t qHash(const LineupSnapshot::Request& request, size_t seed)
{
    return qHashMulti(seed, request.id, request.name, request.requestedAt, request.askedAgain.value_or(false),
                      request.askedAgain.has_value());
}

size_t qHash(const LineupSnapshot::LivePitch& live, size_t seed)
{
    return qHashMulti(seed, live.presenterId, live.startedAt, int(live.screen), int(live.leg));
}

size_t qHash(const LineupSnapshot::Remote& remote, size_t seed)
{
    return qHashMulti(seed, remote.id, remote.label, remote.code, int(remote.status), remote.connected);
}

} // namespace Zadizo
