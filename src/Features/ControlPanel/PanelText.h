#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

// How the panel reads typed and served text.
namespace Zadizo::PanelText {

// Without the blanks at both ends: the space separators and the tab. Line breaks stay, unlike
// QString::trimmed().
QString trimBlanks(QStringView text);
// The words of a name: split at the plain space only, empty pieces dropped.
QStringList words(QStringView name);
// At most `limit` UTF-16 units, cut after the last whole character that fits.
QString limited(const QString& text, qsizetype limit);
// A time of day as the panel shows it: local time in the user's locale, short form, no date.
QString timeOfDay(const QDateTime& time);

} // namespace Zadizo::PanelText
