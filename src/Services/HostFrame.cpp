#include "Services/HostFrame.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Zadizo {

std::optional<HostFrame> HostFrame::read(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        return std::nullopt;
    const QString name = type.toString();
    if (name == QLatin1String("lineup.snapshot")) {
        if (auto snapshot = LineupSnapshot::read(QJsonValue(object)))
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
