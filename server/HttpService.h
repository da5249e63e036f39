#pragma once

#include "Database.h"
#include "DeviceGrants.h"
#include "GuestHub.h"
#include "GuestLineup.h"
#include "GuestRoutes.h"
#include "HostAccounts.h"
#include "HostHub.h"
#include "JsonReply.h"
#include "Lineup.h"
#include "LoginLimiter.h"
#include "ServerConfig.h"
#include "Sessions.h"

#include <QAbstractHttpServer>
#include <QTimer>

#include <memory>
#include <optional>

namespace Zadizo {

// The service on one port: the JSON API, the approval page and the host socket upgrade.
class HttpService : public QAbstractHttpServer
{
    Q_OBJECT
public:
    HttpService(ServerConfig config, std::unique_ptr<Database> db, QObject* parent = nullptr);
    ~HttpService() override;

    // Listens as configured; answers the port bound, or 0 with the reason in `error`.
    quint16 start(QString* error);
    HostHub& hub() { return *m_hub; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Caller
    {
        Host host;
        QString token;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    JsonReply route(const QHttpServerRequest& request, Headers* headers, QByteArray* html);
    JsonReply hostCall(const QHttpServerRequest& request, const QStringList& path, const Caller& caller);
    JsonReply deviceCode(const QHttpServerRequest& request);
    JsonReply deviceToken(const QHttpServerRequest& request);
    JsonReply deviceDecide(const QHttpServerRequest& request);
    JsonReply versionManifest(const QHttpServerRequest& request);
    std::optional<Caller> caller(const QHttpServerRequest& request, JsonReply* refusal);
    std::optional<QJsonObject> jsonBody(const QHttpServerRequest& request, JsonReply* refusal);
    std::optional<QJsonObject> oauthBody(const QHttpServerRequest& request, JsonReply* refusal);
    bool handleUpgrade(const QHttpServerRequest& request, QTcpSocket* socket);
    void acceptSockets();
    void send(const QHttpServerRequest& request, QTcpSocket* socket, int status, const QByteArray& type,
              const QByteArray& body, const Headers& headers);

    ServerConfig m_config;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<HostAccounts> m_accounts;
    std::unique_ptr<Sessions> m_sessions;
    std::unique_ptr<DeviceGrants> m_grants;
    std::unique_ptr<Lineup> m_lineup;
    std::unique_ptr<HostHub> m_hub;
    std::unique_ptr<GuestLineup> m_guests;
    std::unique_ptr<GuestHub> m_guestHub;
    std::unique_ptr<GuestRoutes> m_guestRoutes;
    LoginLimiter m_byAddress;
    LoginLimiter m_byEmail;
    QTimer m_endTimer;
};

} // namespace Zadizo
