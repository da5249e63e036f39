#include "Features/ControlPanel/PanelText.h"

#include "Core/Graphemes.h"

#include <QLocale>

namespace Zadizo::PanelText {

namespace {

bool isBlank(QChar c)
{
    // Every space separator lies in the basic plane, so one UTF-16 unit is one character here.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QStringList words(QStringView name)
{
    QStringList result;
    for (const auto piece : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.append(piece.toString());
    return result;
}

QString limited(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = 0;
    for (const qsizetype at : Graphemes::boundaries(text)) {
        if (at > limit)
            break;
        cut = at;
    }
    return text.left(cut);
}

QString timeOfDay(const QDateTime& time)
{
    const QLocale locale;
    // Qt's short form for the C locale carries seconds; a host who chose no locale still reads hours and
    // minutes.
    if (locale.language() == QLocale::C)
        return time.toLocalTime().time().toString(QStringLiteral("HH:mm"));
    return locale.toString(time.toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace Zadizo::PanelText
