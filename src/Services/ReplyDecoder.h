#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reads HTTP reply bodies: keys written in snake case are turned into camel case in every object before the
// wire records match them, so expires_at and expiresAt fill the same field.
namespace Zadizo::ReplyDecoder {

QString camelCaseKey(const QString& key);
QJsonValue convertKeys(const QJsonValue& value);
// The body as JSON with converted keys; nothing (and the parser's text in error) when it is not JSON.
std::optional<QJsonValue> decode(const QByteArray& body, QString* error = nullptr);

} // namespace Zadizo::ReplyDecoder
