/*
 * Derives the socket address from the API base URL and opens a HostSocket there with the bearer
 * token in the Authorization header. The socket is wrapped in a LineupConnection, which the caller
 * shares.
 */
#include "Services/LineupSocketService.h"

#include "Services/APIClient.h"
#include "Services/HostSocket.h"

#include <QNetworkRequest>

namespace Zadizo {

namespace {

[[noreturn]] void stopForBaseURL()
{
    qFatal("AppConfig.apiBaseURL is not a valid URL");
}

} // namespace

QUrl LineupSocketService::socketURL(const QUrl& baseURL)
{
    if (!baseURL.isValid())
        stopForBaseURL();
    QUrl url = baseURL;
    url.setScheme(baseURL.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    // Checked again because the changed scheme makes a new URL, and endpoint should only get a
    // valid one.
    if (!url.isValid())
        stopForBaseURL();
    return APIClient::endpoint(url, QStringLiteral("/v3/host/socket"));
}

std::shared_ptr<LineupConnection> LineupSocketService::connect(const QString& bearer) const
{
    QNetworkRequest request(socketURL(baseURL));
    request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    return std::make_shared<LineupConnection>(HostSocket::open(request, *clock, openTimeout));
}

} // namespace Zadizo
