/*
 * Walks JSON text once with a single position, m_at, and hands values to the caller as they pass.
 * A caller peeks at the kind, then reads or skips one value, with nextKey() or nextElement()
 * stepping through a container; finished() confirms at the end that nothing is left over. Errors
 * carry no detail: fail() sets one flag, which peek(), nextItem() and finished() test, so callers
 * may let their loops run out and check once. The input bytes are not copied and must outlive the
 * cursor.
 */
#include "Services/JsonCursor.h"

#include "Services/ReplyDecoder.h"

#include <QUtf8StringView>

#include <array>
#include <cstring>

namespace Zadizo {

namespace {

// skipValue() calls itself for nested containers, so this bound also limits how deep the call
// stack grows.
constexpr int maximumDepth = 1024;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes that end a plain run inside a string: the quote, the backslash and control bytes.
constexpr auto stringStops = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 0x20; ++c)
        stops[c] = true;
    stops['"'] = true;
    stops['\\'] = true;
    return stops;
}();

// Advances over a plain run; tells whether every byte of it was ASCII.
const char* scanRun(const char* at, const char* end, bool& ascii)
{
    // A byte of 0x80 or more leaves the top bit set in the union: 0x61 with 0xC3 gives 0xE3.
    unsigned char seen = 0;
    while (at < end && !stringStops[static_cast<unsigned char>(*at)]) {
        seen |= static_cast<unsigned char>(*at);
        ++at;
    }
    ascii = seen < 0x80;
    return at;
}

QString fromRun(const char* begin, const char* end, bool ascii)
{
    return ascii ? QString::fromLatin1(begin, end - begin) : QString::fromUtf8(begin, end - begin);
}

} // namespace

JsonCursor::JsonCursor(QByteArrayView json, bool camelCaseKeys)
    : m_at(json.data()), m_end(json.data() + json.size()), m_camelCaseKeys(camelCaseKeys)
{
    // One check over the whole input up front lets the scanning below go byte by byte without
    // cutting a character in two.
    if (!QUtf8StringView(json.data(), json.size()).isValidUtf8())
        fail();
}

void JsonCursor::skipSpace()
{
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
        ++m_at;
}

// Judges by the first byte alone: trux is reported as boolean, and literal() finds the error when
// the value is consumed.
JsonCursor::Kind JsonCursor::peek()
{
    if (m_failed)
        return Kind::none;
    skipSpace();
    if (m_at == m_end)
        return Kind::none;
    switch (*m_at) {
    case '"':
        return Kind::string;
    case '{':
        return Kind::object;
    case '[':
        return Kind::array;
    case 't':
    case 'f':
        return Kind::boolean;
    case 'n':
        return Kind::null;
    default:
        return *m_at == '-' || isDigit(*m_at) ? Kind::number : Kind::none;
    }
}

// Text without escapes is converted from the input in one go. With escapes, decoded grows by the
// run before each escape and then by the escaped unit: for a\nb it takes "a", then the line feed,
// then "b" at the closing quote. A null out checks and consumes the string without building it.
bool JsonCursor::parseString(QString* out)
{
    // At the opening quote. The input is valid UTF-8, so only quotes, escapes and control bytes matter.
    ++m_at;
    const char* run = m_at;
    QString decoded;
    bool escaped = false;
    while (m_at < m_end) {
        bool ascii = true;
        m_at = scanRun(m_at, m_end, ascii);
        if (m_at == m_end)
            break;
        const char c = *m_at;
        if (c == '"') {
            if (out) {
                if (!escaped)
                    *out = fromRun(run, m_at, ascii);
                else
                    *out = std::move(decoded.append(fromRun(run, m_at, ascii)));
            }
            ++m_at;
            return true;
        }
        if (c != '\\')
            break; // a control byte
        escaped = true;
        if (out)
            decoded.append(fromRun(run, m_at, ascii));
        if (m_end - m_at < 2)
            break;
        const char e = m_at[1];
        m_at += 2;
        char16_t unit = 0;
        switch (e) {
        case '"':
            unit = u'"';
            break;
        case '\\':
            unit = u'\\';
            break;
        case '/':
            unit = u'/';
            break;
        case 'b':
            unit = u'\b';
            break;
        case 'f':
            unit = u'\f';
            break;
        case 'n':
            unit = u'\n';
            break;
        case 'r':
            unit = u'\r';
            break;
        case 't':
            unit = u'\t';
            break;
        case 'u': {
            if (m_end - m_at < 4) {
                fail();
                return false;
            }
            int value = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexDigit(m_at[i]);
                if (digit < 0) {
                    fail();
                    return false;
                }
                value = value * 16 + digit;
            }
            m_at += 4;
            unit = char16_t(value);
            break;
        }
        default:
            fail();
            return false;
        }
        if (out)
            decoded.append(QChar(unit));
        run = m_at;
    }
    fail();
    return false;
}

bool JsonCursor::parseKey(QByteArrayView& key)
{
    if (peek() != Kind::string) {
        fail();
        return false;
    }
    // Most keys are plain: point into the input instead of decoding.
    bool ascii = true;
    const char* start = m_at + 1;
    const char* stop = scanRun(start, m_end, ascii);
    // A key with an underscore goes to the decoding path below only when camel case is wanted.
    // m_at still stands at the opening quote there, as parseString() expects.
    if (stop < m_end && *stop == '"' && (!m_camelCaseKeys || !std::memchr(start, '_', stop - start))) {
        key = QByteArrayView(start, stop - start);
        m_at = stop + 1;
        return true;
    }
    QString text;
    if (!parseString(&text))
        return false;
    // The view points into m_keyScratch, so it holds only until the next decoded key, including
    // one inside this member's own value.
    m_keyScratch = (m_camelCaseKeys ? ReplyDecoder::camelCaseKey(text) : text).toUtf8();
    key = m_keyScratch;
    return true;
}

bool JsonCursor::skipDigits()
{
    const char* start = m_at;
    while (m_at < m_end && isDigit(*m_at))
        ++m_at;
    return m_at != start;
}

// Takes as much as forms a number and leaves the rest to the caller: of 01 in an array only the 0
// is consumed, and nextItem() then fails on the 1, which is neither a comma nor the closing
// bracket.
void JsonCursor::skipNumber()
{
    if (m_at < m_end && *m_at == '-')
        ++m_at;
    // No leading zeros: either a lone 0 or digits that start with another one.
    if (m_at < m_end && *m_at == '0')
        ++m_at;
    else if (!skipDigits())
        return fail();
    if (m_at < m_end && *m_at == '.') {
        ++m_at;
        if (!skipDigits())
            return fail();
    }
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
            ++m_at;
        if (!skipDigits())
            return fail();
    }
}

bool JsonCursor::literal(QByteArrayView word)
{
    if (m_end - m_at < word.size() || QByteArrayView(m_at, word.size()) != word) {
        fail();
        return false;
    }
    m_at += word.size();
    return true;
}

bool JsonCursor::enter()
{
    // nextItem() takes the level back at the closing bracket, so m_depth counts open containers,
    // not containers seen.
    if (++m_depth > maximumDepth) {
        fail();
        return false;
    }
    return true;
}

void JsonCursor::skipValue()
{
    switch (peek()) {
    case Kind::none:
        fail();
        return;
    case Kind::string:
        parseString(nullptr);
        return;
    case Kind::number:
        skipNumber();
        return;
    case Kind::boolean:
        literal(*m_at == 't' ? QByteArrayView("true") : QByteArrayView("false"));
        return;
    case Kind::null:
        literal("null");
        return;
    case Kind::object: {
        bool first = true;
        QByteArrayView key;
        while (nextKey(first, key))
            skipValue();
        return;
    }
    case Kind::array: {
        bool first = true;
        while (nextElement(first))
            skipValue();
        return;
    }
    }
}

bool JsonCursor::readString(QString& out)
{
    if (peek() == Kind::string)
        return parseString(&out);
    skip();
    return false;
}

bool JsonCursor::readPlainString(QByteArrayView& out)
{
    if (peek() != Kind::string)
        return false;
    bool ascii = true;
    const char* stop = scanRun(m_at + 1, m_end, ascii);
    // m_at has not passed the opening quote yet, so the caller can still read the same value with
    // readString().
    if (stop == m_end || *stop != '"')
        return false;
    out = QByteArrayView(m_at + 1, stop - m_at - 1);
    m_at = stop + 1;
    return true;
}

bool JsonCursor::readBool(bool& out)
{
    if (peek() == Kind::boolean) {
        out = *m_at == 't';
        return literal(out ? QByteArrayView("true") : QByteArrayView("false"));
    }
    skip();
    return false;
}

void JsonCursor::skip()
{
    skipValue();
}

// For [1,2] the first call passes the opening bracket, the second the comma, and the third the
// closing bracket, which ends the loop. In [1,] the second call passes the comma and returns true;
// the read that follows then fails on the bracket.
bool JsonCursor::nextItem(bool& first, char opening, char closing)
{
    if (m_failed)
        return false;
    skipSpace();
    if (first) {
        if (m_at == m_end || *m_at != opening) {
            fail();
            return false;
        }
        if (!enter())
            return false;
        ++m_at;
        skipSpace();
    }
    if (m_at < m_end && *m_at == closing) {
        ++m_at;
        --m_depth;
        return false;
    }
    if (!first) {
        if (m_at == m_end || *m_at != ',') {
            fail();
            return false;
        }
        ++m_at;
    }
    first = false;
    return true;
}

bool JsonCursor::nextKey(bool& first, QByteArrayView& key)
{
    if (!nextItem(first, '{', '}') || !parseKey(key))
        return false;
    skipSpace();
    if (m_at == m_end || *m_at != ':') {
        fail();
        return false;
    }
    ++m_at;
    return true;
}

bool JsonCursor::nextElement(bool& first)
{
    return nextItem(first, '[', ']');
}

bool JsonCursor::finished()
{
    if (m_failed)
        return false;
    skipSpace();
    return m_at == m_end;
}

} // namespace Zadizo
