#pragma once

#include "Database.h"
#include "Sessions.h"

#include <QString>

namespace Zadizo {

// The device authorization grant: a code pair per attempt, approved or denied in the browser, polled by the
// app.
class DeviceGrants
{
public:
    DeviceGrants(Database& db, Sessions& sessions, int intervalSeconds, int expirySeconds)
        : m_db(db), m_sessions(sessions), m_interval(intervalSeconds), m_expiry(expirySeconds)
    {
    }

    struct Issued
    {
        QString deviceCode;
        QString userCode; // shown form, with the dash
        int interval = 0;
        int expiresIn = 0;
    };
    Issued issue(const QString& clientId, qint64 nowMs);

    // Exactly one of the two is set: the session token, or the grant's error code.
    struct Poll
    {
        QString accessToken;
        QString error;
    };
    Poll poll(const QString& deviceCode, const QString& clientId, qint64 nowMs);

    enum class Decision { Done, Unknown, Expired, AlreadyDecided };
    // Approves for `hostId`, or denies when it is 0.
    Decision decide(const QString& userCode, qint64 hostId, qint64 nowMs);
    Decision check(const QString& userCode, qint64 nowMs);

    // Upper case letters only, as stored; what a user typed may have dashes, blanks or lower case.
    static QString normalizeUserCode(const QString& typed);

private:
    Database& m_db;
    Sessions& m_sessions;
    int m_interval;
    int m_expiry;
};

} // namespace Zadizo
