#pragma once

#include "Services/JsonCursor.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace Zadizo {

// One event as the service describes it. Times stay the text the service sent.
struct EventWire
{
    enum class Status {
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

    // Reads the value that comes next, keys matched exactly as written (the cursor may convert snake case);
    // nothing when it is not a readable event. The value is consumed either way.
    static std::optional<EventWire> read(JsonCursor& cursor);
    // The host's events reply, {"events": [...]}, snake-case keys read as camel case; one unreadable event
    // fails it all.
    static std::optional<QList<EventWire>> readEventsReply(QByteArrayView body);
};

size_t qHash(const EventWire& event, size_t seed = 0);

} // namespace Zadizo
