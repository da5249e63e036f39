/*
 * Appends JSON text to a byte array the caller owns. An Object writes its opening brace when made
 * and its closing one when destroyed, so the bytes are complete only after it has gone out of
 * scope.
 */
#include "JsonText.h"

#include "JsonReply.h"

namespace Zadizo {

void JsonText::string(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

void JsonText::Object::key(const char* name)
{
    if (!m_first)
        m_out += ',';
    m_first = false;
    // Names are written without escaping, so they must be plain literals.
    m_out += '"';
    m_out += name;
    m_out += "\":";
}

JsonText::Object& JsonText::Object::text(const char* name, const QString& value)
{
    key(name);
    string(m_out, value);
    return *this;
}

JsonText::Object& JsonText::Object::text(const char* name, const std::optional<QString>& value)
{
    key(name);
    if (value)
        string(m_out, *value);
    else
        m_out += "null";
    return *this;
}

JsonText::Object& JsonText::Object::time(const char* name, const std::optional<qint64>& msSinceEpoch)
{
    return text(name, msSinceEpoch ? std::optional(JsonReply::time(*msSinceEpoch)) : std::nullopt);
}

JsonText::Object& JsonText::Object::boolean(const char* name, bool value)
{
    key(name);
    m_out += value ? "true" : "false";
    return *this;
}

} // namespace Zadizo
