#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace Zadizo {

// One event as the service describes it. Times stay the text the service sent.
struct EventWire
{
    enum class Status
    {
        draft,
        live,
        interrupted,
        ended,
    };

    QString id;
    QString name;
    Status status = Status::draft;
    bool audienceJoining = false;
    QString joinCode;
    QString joinUrl;
    std::optional<QString> launchedAt;
    std::optional<QString> endedAt;
    std::optional<QString> endsBy;
    std::optional<QString> capAt;
    std::optional<QString> sponsor;

    friend bool operator==(const EventWire&, const EventWire&) = default;

    // Keys match exactly as written (camel case); nothing when the value is not a readable event.
    static std::optional<EventWire> read(const QJsonValue& value);
};

size_t qHash(const EventWire& event, size_t seed = 0);

} // namespace Zadizo
