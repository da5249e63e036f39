#pragma once

#include "Core/Result.h"

#include <QString>
#include <QUrl>

// The application's built-in settings and the identifiers it uses, in one place.
namespace Zadizo::AppConfig {

// The built-in https root, or ZADIZO_API_BASE_URL when set (a local service, for instance). Read once per
// process; a value that cannot be used stops the process with a message.
const QUrl& apiBaseURL();

// A usable root: https with a host, or http only on a loopback host; no query, fragment or user info. A
// trailing slash is dropped. The error is the text the process stops with.
Result<QUrl, QString> parseBaseURL(const QString& text);

// The address "Request Access" writes to, or ZADIZO_CONTACT_EMAIL when set. Taken as written: the
// invite-only screen does nothing with an address that makes no mail link.
const QString& contactEmail();

// The join site's host that the venue screen shows ("Scan at " + host), or ZADIZO_JOIN_HOST when set,
// so a local service can name its own.
const QString& joinSiteHost();

inline constexpr char builtInBaseURL[] = "https://api.zadizo.live";
inline constexpr char environmentVariable[] = "ZADIZO_API_BASE_URL";
inline constexpr char builtInContactEmail[] = "hello@zadizo.live";
inline constexpr char contactEmailVariable[] = "ZADIZO_CONTACT_EMAIL";
inline constexpr char builtInJoinSiteHost[] = "zadizo.live";
inline constexpr char joinSiteHostVariable[] = "ZADIZO_JOIN_HOST";

// The session token's keychain item.
inline constexpr char keychainService[] = "live.zadizo.menubar";
inline constexpr char keychainAccount[] = "session-token";
// The settings key under which the control panel's last frame is kept.
inline constexpr char panelFrameKey[] = "live.zadizo.control-panel.frame";

} // namespace Zadizo::AppConfig
