#pragma once

#include "Services/JsonCursor.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstring>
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

// A key compared with a literal; short enough for the compiler to compare in place.
template<std::size_t N> bool is(QByteArrayView key, const char (&literal)[N])
{
    return key.size() == qsizetype(N - 1) && std::memcmp(key.data(), literal, N - 1) == 0;
}

inline bool required(Slot slot)
{
    return slot == Slot::value;
}

// Absent or null leave the field empty; a value of the wrong kind fails the record.
inline bool optional(Slot slot)
{
    return slot != Slot::wrong;
}

// One scalar of the given kind, read by `read`; null and other kinds are consumed too.
template<class T, class Read> Slot scalar(JsonCursor& cursor, JsonCursor::Kind kind, T& out, Read read)
{
    const auto next = cursor.peek();
    if (next == kind)
        return read(out) ? Slot::value : Slot::wrong;
    cursor.skip();
    return next == JsonCursor::Kind::null ? Slot::null : Slot::wrong;
}

// The same into an optional field, left empty unless a value was read.
template<class T, class Read>
Slot optionalScalar(JsonCursor& cursor, JsonCursor::Kind kind, std::optional<T>& out, Read read)
{
    T value{};
    const auto slot = scalar(cursor, kind, value, read);
    if (slot == Slot::value)
        out = std::move(value);
    else
        out.reset();
    return slot;
}

inline Slot text(JsonCursor& cursor, QString& out)
{
    return scalar(cursor, JsonCursor::Kind::string, out, [&](QString& v) { return cursor.readString(v); });
}

inline Slot text(JsonCursor& cursor, std::optional<QString>& out)
{
    return optionalScalar(cursor, JsonCursor::Kind::string, out,
                          [&](QString& v) { return cursor.readString(v); });
}

inline Slot boolean(JsonCursor& cursor, bool& out)
{
    return scalar(cursor, JsonCursor::Kind::boolean, out, [&](bool& v) { return cursor.readBool(v); });
}

inline Slot boolean(JsonCursor& cursor, std::optional<bool>& out)
{
    return optionalScalar(cursor, JsonCursor::Kind::boolean, out,
                          [&](bool& v) { return cursor.readBool(v); });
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
