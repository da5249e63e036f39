#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>

// Field readers shared by the wire records: each returns false when the field makes its record unreadable.
namespace Zadizo::JsonRead {

inline bool text(const QJsonObject& object, QLatin1StringView key, QString& out)
{
    const auto value = object.value(key);
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// Absent or null is empty; a value of another kind is unreadable.
inline bool optionalText(const QJsonObject& object, QLatin1StringView key, std::optional<QString>& out)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

inline bool boolean(const QJsonObject& object, QLatin1StringView key, bool& out)
{
    const auto value = object.value(key);
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

inline bool optionalBoolean(const QJsonObject& object, QLatin1StringView key, std::optional<bool>& out)
{
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

// The case whose wire name equals the text exactly, letter case included.
template<class E, std::size_t N>
bool enumeration(const QJsonValue& value, const std::array<QLatin1StringView, N>& names, E& out)
{
    if (!value.isString())
        return false;
    const auto text = value.toString();
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

} // namespace Zadizo::JsonRead
