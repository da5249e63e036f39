#pragma once

#include "Core/Result.h"

#include <QString>
#include <QUrl>

// The application's one built-in setting: the service's root.
namespace Zadizo::AppConfig {

// The built-in https root, or ZADIZO_API_BASE_URL when set (a local service, for instance). Read once per
// process; a value that cannot be used stops the process with a message.
const QUrl& apiBaseURL();

// A usable root: https with a host, or http only on a loopback host; no query, fragment or user info. A
// trailing slash is dropped. The error is the text the process stops with.
Result<QUrl, QString> parseBaseURL(const QString& text);

inline constexpr char builtInBaseURL[] = "https://api.zadizo.live";
inline constexpr char environmentVariable[] = "ZADIZO_API_BASE_URL";

} // namespace Zadizo::AppConfig
