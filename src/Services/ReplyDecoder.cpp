/*
 * Parses a reply body and rebuilds the JSON tree with camel case keys. decode does the parsing,
 * convertKeys descends through arrays and objects, and camelCaseKey rewrites a single key; values
 * other than arrays and objects pass through unchanged.
 */
#include "Services/ReplyDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Zadizo::ReplyDecoder {

// Underscores at both ends are kept and runs inside collapse: "_expires__at_" becomes
// "_expiresAt_". Words are lowered after their first letter, so "user_ID" gives "userId", while
// "userID" has no underscore and stays as it is.
QString camelCaseKey(const QString& key)
{
    if (!key.contains(u'_'))
        return key;
    qsizetype first = 0;
    while (first < key.size() && key[first] == u'_')
        ++first;
    if (first == key.size())
        return key;
    qsizetype last = key.size();
    // Needs no bounds check, since the key is known to hold a character other than an underscore.
    while (key[last - 1] == u'_')
        --last;

    QString out = key.left(first);
    bool firstWord = true;
    for (const auto word : QStringView(key).mid(first, last - first).split(u'_', Qt::SkipEmptyParts)) {
        if (firstWord) {
            out += word.toString().toLower();
            firstWord = false;
        } else {
            out += word.left(1).toString().toUpper();
            out += word.mid(1).toString().toLower();
        }
    }
    out += key.mid(last);
    return out;
}

QJsonValue convertKeys(const QJsonValue& value)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const auto& element : value.toArray())
            out.append(convertKeys(element));
        return out;
    }
    if (value.isObject()) {
        const auto object = value.toObject();
        QJsonObject out;
        // If two keys convert to the same name, insert replaces the earlier value and only one
        // survives.
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(camelCaseKey(it.key()), convertKeys(it.value()));
        return out;
    }
    return value;
}

std::optional<QJsonValue> decode(const QByteArray& body, QString* error)
{
    QJsonParseError parse;
    const auto document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError) {
        if (error)
            *error = parse.errorString();
        return std::nullopt;
    }
    return convertKeys(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
}

} // namespace Zadizo::ReplyDecoder
