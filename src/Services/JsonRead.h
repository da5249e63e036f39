#pragma once

#include "Services/JsonCursor.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>

// Field readers shared by the wire records.
namespace Zadizo::JsonRead {

// What one member held: nothing, null, a readable value, or a value of the wrong kind.
enum class Slot {
    absent,
    null,
    value,
    wrong,
};

inline bool required(Slot slot)
{
    return slot == Slot::value;
}

// Absent or null leave the field empty; a value of the wrong kind fails the record.
inline bool optional(Slot slot)
{
    return slot != Slot::wrong;
}

inline Slot text(JsonCursor& cursor, QString& out)
{
    switch (cursor.peek()) {
    case JsonCursor::Kind::string:
        return cursor.readString(out) ? Slot::value : Slot::wrong;
    case JsonCursor::Kind::null:
        cursor.skip();
        return Slot::null;
    default:
        cursor.skip();
        return Slot::wrong;
    }
}

inline Slot text(JsonCursor& cursor, std::optional<QString>& out)
{
    QString value;
    const auto slot = text(cursor, value);
    if (slot == Slot::value)
        out = std::move(value);
    else
        out.reset();
    return slot;
}

inline Slot boolean(JsonCursor& cursor, bool& out)
{
    switch (cursor.peek()) {
    case JsonCursor::Kind::boolean:
        return cursor.readBool(out) ? Slot::value : Slot::wrong;
    case JsonCursor::Kind::null:
        cursor.skip();
        return Slot::null;
    default:
        cursor.skip();
        return Slot::wrong;
    }
}

inline Slot boolean(JsonCursor& cursor, std::optional<bool>& out)
{
    bool value = false;
    const auto slot = boolean(cursor, value);
    if (slot == Slot::value)
        out = value;
    else
        out.reset();
    return slot;
}

// The case whose wire name equals the text exactly, letter case included.
template<class E, std::size_t N>
Slot enumeration(JsonCursor& cursor, const std::array<QLatin1StringView, N>& names, E& out)
{
    // Wire names are plain ASCII: compare the raw bytes, and decode only text written with escapes.
    QByteArrayView plain;
    QByteArray decoded;
    if (!cursor.readPlainString(plain)) {
        QString value;
        const auto slot = text(cursor, value);
        if (slot != Slot::value)
            return slot;
        decoded = value.toUtf8();
        plain = decoded;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (plain == QByteArrayView(names[i].data(), names[i].size())) {
            out = static_cast<E>(i);
            return Slot::value;
        }
    }
    return Slot::wrong;
}

// Calls member(key) for each member of the object that comes next, which must consume its value. False when
// the value is not an object (it is skipped).
template<class F> bool members(JsonCursor& cursor, F&& member)
{
    if (cursor.peek() != JsonCursor::Kind::object) {
        cursor.skip();
        return false;
    }
    bool first = true;
    QByteArrayView key;
    while (cursor.nextKey(first, key))
        member(key);
    return !cursor.failed();
}

// A required text member of an already built object (small replies read through Qt's document).
inline bool text(const QJsonObject& object, QLatin1StringView key, QString& out)
{
    const auto value = object.value(key);
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace Zadizo::JsonRead
