#include "Services/HostFrame.h"

#include "Services/JsonRead.h"

namespace Zadizo {

std::optional<HostFrame> HostFrame::read(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // One walk over the frame: its type, and the snapshot's members on the way, whichever comes first. A
    // frame of another type has none of those members to speak of, so reading them costs it nothing.
    JsonCursor cursor(utf8);
    std::optional<QString> type;
    LineupSnapshot::Reader snapshot;
    const bool object = JsonRead::members(cursor, [&](QByteArrayView key) {
        if (!JsonRead::is(key, "type")) {
            snapshot.member(key, cursor);
            return;
        }
        QString value;
        if (cursor.readString(value))
            type = std::move(value);
        else
            type.reset();
    });
    if (!object || !cursor.finished() || !type)
        return std::nullopt;
    const QString& name = *type;
    if (name == QLatin1String("lineup.snapshot")) {
        if (auto read = snapshot.finish())
            return HostFrame{std::move(*read)};
        return std::nullopt;
    }
    if (name == QLatin1String("ice") || name == QLatin1String("offer") || name == QLatin1String("candidate"))
        return HostFrame{Signal{text}};
    if (name == QLatin1String("show-join"))
        return HostFrame{ShowJoin{}};
    return std::nullopt;
}

} // namespace Zadizo
