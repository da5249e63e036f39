#pragma once

#include <QJsonObject>
#include <QString>

namespace Zadizo {

// What a service call answers: a status, a JSON object, and whether the host's lineup changed.
struct JsonReply
{
    int status = 200;
    QJsonObject body;
    bool changed = false;

    static JsonReply ok(QJsonObject body = {}, bool changed = true)
    {
        return {200, std::move(body), changed};
    }
    static JsonReply error(int status, const QString& reason, const QString& field = {});

    // UTC with milliseconds and Z, the one time format on the wire.
    static QString time(qint64 msSinceEpoch);
    // Parses the same format (any offset accepted); -1 when it is not one.
    static qint64 parseTime(const QString& text);
    // joinUrl -> join_url, applied to every key of a reply read with snake-case conversion.
    static QString snakeKey(const QString& camel);
    static QJsonObject snakeKeys(const QJsonObject& camel);
};

} // namespace Zadizo
