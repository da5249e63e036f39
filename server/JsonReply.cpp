/*
 * Builds error replies and converts times and key names for the JSON interface. Times go out in
 * one strict form and are checked against it on the way in.
 */
#include "JsonReply.h"

#include <QDateTime>
#include <QRegularExpression>

namespace Zadizo {

JsonReply JsonReply::error(int status, const QString& reason, const QString& field)
{
    QJsonObject body{{QStringLiteral("error"), reason}};
    if (!field.isEmpty())
        body.insert(QStringLiteral("field"), field);
    // An error never counts as a lineup change, so `changed` is false.
    return {status, body, false};
}

QString JsonReply::time(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

qint64 JsonReply::parseTime(const QString& text)
{
    // The shape is checked first because Qt also accepts looser text, such as a time without an
    // offset. Month 13 passes here and fails isValid() below.
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,9})?(Z|[+-]\\d{2}:\\d{2})$"));
    if (!shape.match(text).hasMatch())
        return -1;
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    return t.isValid() ? t.toMSecsSinceEpoch() : -1;
}

QString JsonReply::snakeKey(const QString& camel)
{
    QString out;
    for (QChar c : camel) {
        if (c.isUpper()) {
            out += u'_';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

// Only the top level is renamed; keys inside nested objects stay as they are.
QJsonObject JsonReply::snakeKeys(const QJsonObject& camel)
{
    QJsonObject out;
    for (auto it = camel.begin(); it != camel.end(); ++it)
        out.insert(snakeKey(it.key()), it.value());
    return out;
}

} // namespace Zadizo
