#include "Services/HostFrame.h"

#include "Services/JsonRead.h"

namespace Zadizo {

std::optional<HostFrame> HostFrame::read(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The first reading takes only "type" and skips the rest, which must still be one JSON object.
    JsonCursor cursor(utf8);
    std::optional<QString> type;
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) {
        QString value;
        if (!JsonRead::is(key, "type"))
            cursor.skip();
        else if (cursor.readString(value))
            type = std::move(value);
        else
            type.reset();
    });
    if (!object || !cursor.finished() || !type)
        return std::nullopt;
    const QString& name = *type;
    if (name == QLatin1String("lineup.snapshot")) {
        if (auto snapshot = LineupSnapshot::read(utf8))
            return HostFrame{std::move(*snapshot)};
        return std::nullopt;
    }
    if (name == QLatin1String("ice") || name == QLatin1String("offer") || name == QLatin1String("candidate"))
        return HostFrame{Signal{text}};
    if (name == QLatin1String("show-join"))
        return HostFrame{ShowJoin{}};
    return std::nullopt;
}

} // namespace Zadizo
