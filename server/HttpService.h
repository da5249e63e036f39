/*
 * Declares the HTTP server that ties the event services to one port. It owns the database and one
 * object for each service, and hands out the hub and the lineup by reference. handleRequest()
 * takes each request from Qt, and one it answers with false goes on to missingHandler(). The
 * private calls produce a JsonReply, or an optional with a refusal beside it, while send() takes
 * the finished status, type and bytes.
 */
#pragma once

#include "Core/Clock.h"
#include "Database.h"
#include "DeviceGrants.h"
#include "GuestHub.h"
#include "GuestLineup.h"
#include "GuestRoutes.h"
#include "HostAccounts.h"
#include "HostHub.h"
#include "HostPresence.h"
#include "JsonReply.h"
#include "Lineup.h"
#include "RateLimiter.h"
#include "ServerConfig.h"
#include "Sessions.h"

#include <QAbstractHttpServer>

#include <memory>
#include <optional>

namespace Zadizo {

// The service on one port: the JSON API, the approval page and the host socket upgrade.
class HttpService : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // The service takes over the database but only refers to the clock, so a clock passed in has
    // to outlive it.
    HttpService(ServerConfig config, std::unique_ptr<Database> db, Clock& clock = Clock::system(),
                QObject* parent = nullptr);
    ~HttpService() override;

    // Listens as configured; answers the port bound, or 0 with the reason in `error`.
    quint16 start(QString* error);
    // Dereferences without a check, as lineup() does, so both are for use only once the objects
    // exist.
    HostHub& hub() { return *m_hub; }
    Lineup& lineup() { return *m_lineup; }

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
    enum class Close { AsAsked, Always };

    // Milliseconds since 1970 from the injected clock, the unit of the `now` arguments and stored
    // times in Lineup.
    qint64 now() const { return m_clock.wallNow().toMSecsSinceEpoch(); }
    // Once a second: the events' own rules, revoked sessions, a lost database connection.
    void tick();
    // Guests' posts are limited per address; answers the refusal when this one is past the limit.
    std::optional<JsonReply> limitGuest(const QHttpServerRequest& request, RateLimiter& limiter,
                                        Headers* headers);

    JsonReply route(const QHttpServerRequest& request, Headers* headers, QByteArray* html);
    JsonReply hostCall(const QHttpServerRequest& request, const QStringList& path, const Caller& caller);
    JsonReply deviceCode(const QHttpServerRequest& request);
    JsonReply deviceToken(const QHttpServerRequest& request);
    JsonReply deviceDecide(const QHttpServerRequest& request);
    JsonReply versionManifest(const QHttpServerRequest& request);
    // An empty result comes with a reply in `refusal`, so test the optional before using it;
    // jsonBody() and oauthBody() have the same shape.
    std::optional<Caller> caller(const QHttpServerRequest& request, JsonReply* refusal);
    std::optional<QJsonObject> jsonBody(const QHttpServerRequest& request, JsonReply* refusal);
    std::optional<QJsonObject> oauthBody(const QHttpServerRequest& request, JsonReply* refusal);
    bool handleUpgrade(const QHttpServerRequest& request, QTcpSocket* socket);
    void acceptSockets();
    void send(const QHttpServerRequest& request, QTcpSocket* socket, int status, const QByteArray& type,
              const QByteArray& body, const Headers& headers, Close close = Close::AsAsked);

    ServerConfig m_config;
    // Members are destroyed in reverse order, so the database outlives the services declared below
    // it. Keep it above them.
    std::unique_ptr<Database> m_db;
    Clock& m_clock;
    std::unique_ptr<HostPresence> m_presence;
    std::unique_ptr<HostAccounts> m_accounts;
    std::unique_ptr<Sessions> m_sessions;
    std::unique_ptr<DeviceGrants> m_grants;
    std::unique_ptr<Lineup> m_lineup;
    std::unique_ptr<HostHub> m_hub;
    std::unique_ptr<GuestLineup> m_guests;
    std::unique_ptr<GuestHub> m_guestHub;
    std::unique_ptr<GuestRoutes> m_guestRoutes;
    RateLimiter m_byAddress;
    RateLimiter m_byEmail;
    RateLimiter m_asks;
    RateLimiter m_guestPosts;
    Clock::TimerId m_tick = 0;
};

} // namespace Zadizo
