#pragma once

#include "Services/APIClient.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

namespace Zadizo {

// Device sign-in: ask for a code, poll until the host approves it in a browser, then ask who the user is.
// Holds nothing between calls; the poll waits on the client's clock.
class DeviceAuthService
{
public:
    struct Code
    {
        QString deviceCode;
        QString userCode;
        QUrl verificationURL;
        qint64 interval = 0;  // seconds before each poll
        qint64 expiresIn = 0; // seconds the attempt stays valid
        friend bool operator==(const Code&, const Code&) = default;
    };

    struct Me
    {
        QString email;
        QString name;
        friend bool operator==(const Me&, const Me&) = default;
    };

    // One poll reply, read whatever its status.
    struct PollReply
    {
        std::optional<QString> accessToken;
        std::optional<QString> error;
        friend bool operator==(const PollReply&, const PollReply&) = default;
    };

    static constexpr std::chrono::seconds slowDownStep{5};

    DeviceAuthService(APIClient api, QString clientID)
        : m_api(std::move(api)), m_clientID(std::move(clientID))
    {
    }

    const APIClient& api() const { return m_api; }
    const QString& clientID() const { return m_clientID; }

    Task<ServiceResult<Code>> requestCode(CancelToken cancel = {}) const;
    // The granted token, or DeviceAuthError when the service declines or time runs out; a cancelled poll
    // returns Cancelled even when the service has already answered.
    Task<ServiceResult<QString>> pollForToken(Code code, CancelToken cancel = {}) const;
    Task<ServiceResult<Me>> fetchMe(QString token, CancelToken cancel = {}) const;

    // Reply readers over bodies; snake-case keys are read as camel case.
    static std::optional<Code> readCode(QByteArrayView body);
    static PollReply readPollReply(QByteArrayView body);
    static std::optional<Me> readMe(QByteArrayView body);

private:
    APIClient m_api;
    QString m_clientID;
};

} // namespace Zadizo
