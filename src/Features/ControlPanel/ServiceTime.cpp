/*
 * Reads a date-time strictly from left to right and converts it to UTC. The Reader moves through
 * the text as parse() asks for digits and separators, and the first mismatch ends the attempt with
 * nothing. Ranges are checked after the shape.
 */
#include "Features/ControlPanel/ServiceTime.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace Zadizo::ServiceTime {

namespace {

// Reads fixed-width digits and single separators from the front of the text.
class Reader
{
public:
    explicit Reader(QStringView text) : m_text(text) {}

    // A failure may leave the position partway through the digits, so the caller has to give up
    // rather than try something else.
    bool digits(int count, int& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_at >= m_text.size() || !isDigit(m_text[m_at]))
                return false;
            value = value * 10 + (m_text[m_at++].unicode() - u'0');
        }
        return true;
    }
    bool literal(char16_t c)
    {
        if (m_at >= m_text.size() || m_text[m_at] != QChar(c))
            return false;
        ++m_at;
        return true;
    }
    // One or more digits, read as milliseconds.
    bool fraction(int& millis)
    {
        const qsizetype start = m_at;
        millis = 0;
        while (m_at < m_text.size() && isDigit(m_text[m_at])) {
            // Digits past the third are consumed but not counted: "123987" gives 123.
            if (m_at - start < 3)
                millis = millis * 10 + (m_text[m_at].unicode() - u'0');
            ++m_at;
        }
        // Fills up short fractions: "5" becomes 50, then 500 milliseconds.
        for (qsizetype read = m_at - start; read < 3; ++read)
            millis *= 10;
        return m_at > start;
    }
    bool atEnd() const { return m_at == m_text.size(); }

private:
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    QStringView m_text;
    qsizetype m_at = 0;
};

} // namespace

std::optional<QDateTime> parse(QStringView text)
{
    Reader in(text);
    int year, month, day, hour, minute, second, millis;
    if (!(in.digits(4, year) && in.literal(u'-') && in.digits(2, month) && in.literal(u'-') &&
          in.digits(2, day) && in.literal(u'T') && in.digits(2, hour) && in.literal(u':') &&
          in.digits(2, minute) && in.literal(u':') && in.digits(2, second) && in.literal(u'.') &&
          in.fraction(millis)))
        return std::nullopt;
    int offsetSeconds = 0;
    if (!in.literal(u'Z')) {
        // A literal that does not match consumes nothing, so minus can be tried after plus.
        const int sign = in.literal(u'+') ? 1 : in.literal(u'-') ? -1 : 0;
        int offsetHours, offsetMinutes;
        if (sign == 0 || !in.digits(2, offsetHours) || !in.literal(u':') || !in.digits(2, offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes alike: "-05:30" gives -(18000 + 1800) = -19800.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    // Trailing text is refused, as are 24:00 and a leap second's 60.
    if (!in.atEnd() || !QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDateTime local(QDate(year, month, day), QTime(hour, minute, second, millis),
                          QTimeZone(offsetSeconds));
    // 19:00 at "+01:00" comes out as 18:00 UTC.
    return local.toUTC();
}

} // namespace Zadizo::ServiceTime
