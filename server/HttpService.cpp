/*
 * Answers the server's HTTP requests and takes in its WebSocket connections. handleRequest turns
 * away what cannot be served, passes upgrades to handleUpgrade and the rest to route, which tries
 * the guest routes, then the sign-in and guest calls, then the host calls. A reply that changed a
 * lineup is followed by a publish to the host's sockets. The lineup, hubs and guest routes exist
 * only after start(), because they need the final public address. A tick each second restores a
 * lost database, checks the sockets and lets time-bound rules take effect.
 */
#include "HttpService.h"

#include "ApprovalPage.h"
#include "GuestPages.h"
#include "Secrets.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace Zadizo {

namespace {
using Method = QHttpServerRequest::Method;
// The one client id that deviceCode accepts.
const QString kClientId = QStringLiteral("zadizo-menubar");
const QString kDeviceGrantType = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");
const QByteArray kCsrfCookie = "zadizo_csrf";

constexpr qint64 kTickMs = 1000;
// Guests post rarely: a few asks to present, a phone's presses. Many guests may share one address (a venue's
// network), so the limits are far above what one person does and far below a flood.
constexpr int kAsksPerMinute = 20;
constexpr int kGuestPostsPerMinute = 60;

JsonReply badField(const QString& field)
{
    return JsonReply::error(400, QStringLiteral("invalid_field"), field);
}

// No value when the field is missing or not a string. An empty string is a value, left to the
// called method to judge.
std::optional<QString> textField(const QJsonObject& body, const QString& key)
{
    const QJsonValue v = body.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> integerField(const QJsonObject& body, const QString& key)
{
    const QJsonValue v = body.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // JSON numbers arrive as doubles, which hold whole numbers exactly up to 2^53, a little above
    // 9.0e15. So 15 passes, while 1.5 and 1e16 are refused before the cast.
    if (d != std::floor(d) || std::abs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

QStringList pathSegments(const QUrl& url)
{
    // Split before decoding, so an id holding an encoded "/" stays one segment.
    QStringList out;
    // "/v3/join/a%2Fb/ask" gives "v3", "join", "a/b", "ask". Entry 0 is the empty text before the
    // first slash, hence the loop from 1. A trailing slash leaves an empty last segment, so
    // "/device/" is not "/device".
    const QStringList raw = url.path(QUrl::FullyEncoded).split(u'/');
    for (int i = 1; i < raw.size(); ++i)
        out << QUrl::fromPercentEncoding(raw[i].toUtf8());
    return out;
}

QByteArray cookie(const QHttpServerRequest& request, const QByteArray& name)
{
    const QList<QByteArray> parts = request.value("cookie").split(';');
    for (const QByteArray& part : parts) {
        const QByteArray p = part.trimmed();
        // The "=" belongs to the comparison, so a longer cookie name with the same beginning does
        // not match. The first match wins, and no match gives an empty value.
        if (p.startsWith(name + '='))
            return p.mid(name.size() + 1);
    }
    return {};
}

bool hasToken(const QByteArray& header, const QByteArray& token)
{
    // The header may list several words: "keep-alive, Close" holds the token "close".
    const QList<QByteArray> tokens = header.split(',');
    return std::any_of(tokens.cbegin(), tokens.cend(), [&](const QByteArray& t) {
        return t.trimmed().compare(token, Qt::CaseInsensitive) == 0;
    });
}

// Both say where the body ends; a proxy in front may believe the other one (request smuggling).
bool twoBodyLengths(const QHttpServerRequest& request)
{
    bool length = false;
    bool encoding = false;
    for (const auto& [name, value] : request.headers()) {
        length = length || name.compare("content-length", Qt::CaseInsensitive) == 0;
        encoding = encoding || name.compare("transfer-encoding", Qt::CaseInsensitive) == 0;
    }
    return length && encoding;
}

// A WebSocket key is 16 random bytes in base64.
bool validSocketKey(const QByteArray& key)
{
    // Decoding stops at the first wrong character; the lenient default would skip it and might
    // still arrive at 16 bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(key.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 16;
}

// Who sent the request: the peer, or behind a proxy on this machine the address the proxy saw last.
QString clientAddress(const QHttpServerRequest& request)
{
    const QHostAddress peer = request.remoteAddress();
    const QByteArray forwarded = request.value("x-forwarded-for");
    // The header counts only when the peer is on this machine, because a remote peer could write
    // anything into it. A proxy appends the address it saw, so of "a, b" the last one, "b", is
    // taken. An entry that is no address falls back to the peer.
    if (peer.isLoopback() && !forwarded.isEmpty()) {
        const QHostAddress last(QString::fromLatin1(forwarded.split(',').last().trimmed()));
        if (!last.isNull())
            return last.toString();
    }
    return peer.toString();
}

QString origin(const QUrl& url)
{
    // Leaves scheme, host and port, the form a browser uses in its Origin header, so a public
    // address with a path prefix can still be compared.
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}
} // namespace

// Builds only what can work before the port is known; start() makes the rest. The limiters allow
// 20 failed sign-ins per client address and 5 per email in ten minutes, and guest calls are
// counted by the minute.
HttpService::HttpService(ServerConfig config, std::unique_ptr<Database> db, Clock& clock, QObject* parent)
    : QAbstractHttpServer(parent), m_config(std::move(config)), m_db(std::move(db)), m_clock(clock),
      m_byAddress(20, 10 * 60 * 1000), m_byEmail(5, 10 * 60 * 1000), m_asks(kAsksPerMinute, 60 * 1000),
      m_guestPosts(kGuestPostsPerMinute, 60 * 1000)
{
    m_accounts = std::make_unique<HostAccounts>(*m_db);
    m_sessions = std::make_unique<Sessions>(*m_db);
    m_grants = std::make_unique<DeviceGrants>(*m_db, *m_sessions, m_config.deviceIntervalSeconds,
                                              m_config.deviceExpirySeconds);
    // The instance id is new for each run, so rows left by an earlier run belong to another
    // instance and can lapse.
    m_presence = std::make_unique<HostPresence>(*m_db, Secrets::id());
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &HttpService::acceptSockets);
}

HttpService::~HttpService()
{
    // The timer's callback uses this object, so it must not fire once the members are going.
    if (m_tick != 0)
        m_clock.stopTimer(m_tick);
    // The sockets go first, so that what they leave behind is recorded while the rest still stands.
    m_guestRoutes.reset();
    // The guest routes and guest hub hold references to the host hub, so they go before it. The
    // host hub's destructor still writes through the presence, the lineup and the database, which
    // is why it is reset here and not left to the order of the members.
    m_guestHub.reset();
    m_hub.reset();
}

void HttpService::tick()
{
    // Armed before the early return below, so the ticking goes on while the database is away and
    // each tick tries to restore it once.
    m_tick = m_clock.startTimer(std::chrono::milliseconds(kTickMs), [this] { tick(); });
    if (!m_db->available() && !m_db->restore())
        return;
    const qint64 at = now();
    m_hub->tick(at);
    // Runs after the hub's tick, so the review sees the sockets and stages as that tick left them.
    for (qint64 host : m_lineup->review(at))
        m_hub->publish(host);
    m_asks.prune(at);
    m_guestPosts.prune(at);
}

quint16 HttpService::start(QString* error)
{
    // Listening comes first because a configured port of 0 lets the system choose one, and the
    // public address built below needs the real number.
    const quint16 port = listen(m_config.address, m_config.port);
    if (port == 0) {
        *error = QStringLiteral("cannot listen on %1:%2").arg(m_config.address.toString()).arg(m_config.port);
        return 0;
    }
    if (m_config.publicUrl.isEmpty()) {
        m_config.publicUrl.setScheme(QStringLiteral("http"));
        m_config.publicUrl.setHost(m_config.address.toString());
        m_config.publicUrl.setPort(port);
    }
    if (m_config.appDownloadUrl.isEmpty())
        m_config.appDownloadUrl = m_config.publicUrl;
    // Each object takes references to those made before it, so the order is fixed. Requests are
    // handled from the event loop, which cannot run before this method returns, so none meets a
    // missing object although the port is already open.
    m_lineup = std::make_unique<Lineup>(*m_db, m_config.publicUrl, m_presence.get());
    m_hub =
        std::make_unique<HostHub>(*m_db, *m_lineup, *m_sessions, *m_presence, m_clock, m_config.iceServers);
    m_guests = std::make_unique<GuestLineup>(*m_db, *m_lineup);
    m_guestHub = std::make_unique<GuestHub>(*m_guests, *m_lineup, *m_hub, m_config.iceServers);
    m_guestRoutes = std::make_unique<GuestRoutes>(*m_lineup, *m_guests, *m_hub, m_clock);
    // The first call runs at once and also starts the timer for the following ones.
    tick();
    return port;
}

void HttpService::send(const QHttpServerRequest& request, QTcpSocket* socket, int status,
                       const QByteArray& type, const QByteArray& body, const Headers& headers, Close close)
{
    // The connection closes when the caller demands it or the client asked for it; otherwise it
    // stays open for the next request.
    const bool closing = close == Close::Always || hasToken(request.value("connection"), "close");
    {
        // The inner block ends the responder's life before the socket is told to disconnect.
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
        responder.writeHeader("Content-Type", type);
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        // Nothing is cached unless the reply says otherwise (the pages' fonts).
        const bool ownCaching = std::any_of(headers.begin(), headers.end(), [](const auto& h) {
            return h.first.compare("Cache-Control", Qt::CaseInsensitive) == 0;
        });
        if (!ownCaching)
            responder.writeHeader("Cache-Control", "no-store");
        // Keeps browsers from guessing another type than the one declared, for instance from guest
        // text inside a JSON reply.
        responder.writeHeader("X-Content-Type-Options", "nosniff");
        if (closing)
            responder.writeHeader("Connection", "close");
        for (const auto& h : headers)
            responder.writeHeader(h.first, h.second);
        responder.writeBody(body);
    }
    // Once what was written has gone out.
    if (closing)
        socket->disconnectFromHost();
}

void HttpService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    send(request, socket, 404, "application/json", R"({"error":"not_found"})", {});
}

// Each path answers the request itself or leaves it to handleUpgrade, so the result is true
// throughout. Unknown paths get their 404 from route().
bool HttpService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    if (twoBodyLengths(request)) {
        // Closed in any case: when the end of the body is in doubt, what follows on the connection
        // cannot be told from a new request.
        send(request, socket, 400, "application/json", R"({"error":"bad_request"})", {}, Close::Always);
        return true;
    }
    const QStringList path = pathSegments(request.url());
    // Served before the database is looked at, so the fonts load even while it is away. Browsers
    // may keep them for 86400 seconds, one day. An unknown font name goes on to route().
    if (request.method() == Method::Get && path.size() == 2 && path[0] == QLatin1String("fonts")) {
        if (const std::optional<GuestPages::Font> font = GuestPages::font(path[1])) {
            send(request, socket, 200, font->type, font->data,
                 {qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=86400"))});
            return true;
        }
    }
    if (!m_db->available()) {
        send(request, socket, 503, "application/json", R"({"error":"unavailable"})",
             {qMakePair(QByteArray("Retry-After"), QByteArray("1"))});
        return true;
    }
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return handleUpgrade(request, socket);
    Headers headers;
    QByteArray html;
    JsonReply reply = route(request, &headers, &html);
    // A call that failed because the database went away says so, rather than what the failure looked like
    // (an unknown token, say, which would sign the app out).
    if (reply.status != 200 && !m_db->available()) {
        // Replaces the status and body but keeps the headers collected so far. A reply of 200 is
        // left alone, since that call did succeed.
        reply = JsonReply::error(503, QStringLiteral("unavailable"));
        headers << qMakePair(QByteArray("Retry-After"), QByteArray("1"));
    }
    // A page is recognised by its text alone and goes out as 200; the JSON reply beside it is then
    // not used.
    if (!html.isEmpty()) {
        send(request, socket, 200, "text/html; charset=utf-8", html, headers);
        return true;
    }
    // HTTP requires a 401 to name the scheme the client should use.
    if (reply.status == 401)
        headers << qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer"));
    send(request, socket, reply.status, "application/json",
         QJsonDocument(reply.body).toJson(QJsonDocument::Compact), headers);
    return true;
}

bool HttpService::handleUpgrade(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Refused here, while an ordinary HTTP answer can still be given.
    if (!validSocketKey(request.value("sec-websocket-key"))) {
        send(request, socket, 400, "application/json", R"({"error":"bad_handshake"})", {}, Close::Always);
        return true;
    }
    const QStringList path = pathSegments(request.url());
    // Guest sockets carry no bearer; the guest hub decides by the path whether it takes them.
    if (m_guestHub->accepts(path))
        return true;
    if (path != QStringList{"v3", "host", "socket"}) {
        send(request, socket, 404, "application/json", R"({"error":"not_found"})", {});
        return true;
    }
    JsonReply refusal;
    // Both parts are needed: for a host whose access is off, caller() answers the host and fills
    // the refusal as well.
    const bool allowed = caller(request, &refusal) && refusal.body.isEmpty();
    // Asked after the lookup, because a database lost during it looks like an unknown token. A 503
    // tells the client to try again, where a 401 would tell it that its token is no good.
    if (!m_db->available()) {
        send(request, socket, 503, "application/json", R"({"error":"unavailable"})",
             {qMakePair(QByteArray("Retry-After"), QByteArray("1"))});
        return true;
    }
    if (!allowed) {
        send(request, socket, refusal.status, "application/json",
             QJsonDocument(refusal.body).toJson(QJsonDocument::Compact),
             {qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer"))});
        return true;
    }
    // Writing nothing lets the server upgrade the connection; the socket arrives in acceptSockets.
    return true;
}

void HttpService::acceptSockets()
{
    // One signal may stand for several waiting sockets, so all are taken.
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        const QStringList path = pathSegments(socket->request().url());
        // handleUpgrade lets through only this path and those the guest hub accepts, so any other
        // path belongs to the guest hub.
        if (path != QStringList{"v3", "host", "socket"}) {
            m_guestHub->attach(std::move(socket), path);
            continue;
        }
        const QString token = Sessions::bearer(socket->request().rawHeader("Authorization"));
        // The token is looked up again: nothing was kept from handleUpgrade, and the session may
        // have been revoked in between.
        const std::optional<Sessions::Session> session = m_sessions->find(token);
        if (!session) {
            // The close code tells a refused session from a lost database, so that the client can
            // treat the two differently. The socket is destroyed when the loop goes on, as nobody
            // took it over.
            socket->close(m_db->available() ? QWebSocketProtocol::CloseCodePolicyViolated
                                            : QWebSocketProtocol::CloseCodeBadOperation);
            continue;
        }
        m_hub->attach(std::move(socket), *session);
    }
}

// Has three outcomes. An unknown token gives no caller and a 401. A host without access gives a
// caller and a 403 in `refusal`. Otherwise `refusal` stays untouched. A call that needs access
// must therefore also test refusal.body, as the host calls do, while "/v3/me" uses the caller
// alone to report that access is off.
std::optional<HttpService::Caller> HttpService::caller(const QHttpServerRequest& request, JsonReply* refusal)
{
    const QString token = Sessions::bearer(request.value("authorization"));
    const std::optional<qint64> hostId = m_sessions->hostFor(token);
    const std::optional<Host> host = hostId ? m_accounts->byId(*hostId) : std::nullopt;
    if (!host) {
        *refusal = JsonReply::error(401, QStringLiteral("unauthorized"));
        return std::nullopt;
    }
    if (!host->access)
        *refusal = JsonReply::error(403, QStringLiteral("no_access"));
    return Caller{*host, token};
}

std::optional<QJsonObject> HttpService::jsonBody(const QHttpServerRequest& request, JsonReply* refusal)
{
    const QByteArray body = request.body();
    if (body.size() > m_config.maxBodyBytes) {
        *refusal = JsonReply::error(413, QStringLiteral("body_too_large"));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Valid JSON that is not an object, such as a list, is refused too, so callers can look up
    // fields at once.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *refusal = JsonReply::error(400, QStringLiteral("invalid_body"));
        return std::nullopt;
    }
    return doc.object();
}

JsonReply HttpService::route(const QHttpServerRequest& request, Headers* headers, QByteArray* html)
{
    // Checked here for all calls, including those that never read their body.
    if (request.body().size() > m_config.maxBodyBytes)
        return JsonReply::error(413, QStringLiteral("body_too_large"));
    const QStringList path = pathSegments(request.url());
    const Method method = request.method();
    // Matches the method, the number of segments and each segment, where "*" stands for exactly
    // one of any content. {"v3", "join", "*", "ask"} fits "/v3/join/x/ask" but not "/v3/join/x".
    const auto is = [&](Method m, std::initializer_list<const char*> p) {
        if (method != m || path.size() != qsizetype(p.size()))
            return false;
        int i = 0;
        for (const char* s : p) {
            if (qstrcmp(s, "*") != 0 && path[i] != QLatin1String(s))
                return false;
            ++i;
        }
        return true;
    };

    // Counted by prefix before any route is tried, so posts that end in an error use up the limit
    // as well. value() gives an empty string for a short path, where an index would be out of
    // range.
    if (method == Method::Post && path.value(0) == QLatin1String("v3") &&
        (path.value(1) == QLatin1String("join") || path.value(1) == QLatin1String("requests") ||
         path.value(1) == QLatin1String("remote"))) {
        // Joining and requests share one count of 20 a minute per address; the phone's presses
        // have their own count of 60, so neither uses up the other's.
        const bool asking = path.value(1) != QLatin1String("remote");
        if (std::optional<JsonReply> refusal = limitGuest(request, asking ? m_asks : m_guestPosts, headers))
            return *refusal;
    }
    // The guest routes have the first word; no value means the request is not theirs and the
    // search goes on.
    if (std::optional<JsonReply> guest = m_guestRoutes->route(request, path, headers, html))
        return *guest;
    if (is(Method::Get, {"v3", "native", "version"}))
        return versionManifest(request);
    if (is(Method::Post, {"api", "auth", "device", "code"}))
        return deviceCode(request);
    if (is(Method::Post, {"api", "auth", "device", "token"}))
        return deviceToken(request);
    if (is(Method::Get, {"device"})) {
        // A fresh token goes into both the cookie and the page. deviceDecide expects the page to
        // send it back in a header and compares the two. With a public path of "/app" the cookie's
        // path is "/app/device", which also covers "/app/device/decide".
        const QString csrf = Secrets::token();
        // The path the browser sees, which has the proxy's prefix when there is one.
        QByteArray cookieValue = kCsrfCookie + '=' + csrf.toLatin1() +
                                 "; Path=" + m_config.publicUrl.path(QUrl::FullyEncoded).toLatin1() +
                                 "/device; HttpOnly; SameSite=Strict";
        // Left out on plain http, where browsers may refuse to keep a cookie marked this way.
        if (m_config.publicUrl.scheme() == QLatin1String("https"))
            cookieValue += "; Secure";
        *headers << qMakePair(QByteArray("Set-Cookie"), cookieValue);
        // The page and its headers must be given the same value, so it is made once here.
        const QString nonce = Secrets::token();
        *html = ApprovalPage::html(csrf, nonce);
        *headers << GuestPages::headers(nonce.toLatin1());
        return JsonReply::ok();
    }
    if (is(Method::Post, {"device", "decide"}))
        return deviceDecide(request);
    if (is(Method::Get, {"v3", "me"})) {
        JsonReply refusal;
        const std::optional<Caller> c = caller(request, &refusal);
        // Only an unknown token ends the call; a host without access still gets an answer, with
        // "access" false.
        if (!c)
            return refusal;
        return JsonReply::ok({{QStringLiteral("user"), QJsonObject{{QStringLiteral("email"), c->host.email},
                                                                   {QStringLiteral("name"), c->host.name}}},
                              {QStringLiteral("access"), c->host.access}},
                             false);
    }
    if (is(Method::Post, {"v3", "join", "*", "ask"})) {
        JsonReply refusal;
        const std::optional<QJsonObject> body = jsonBody(request, &refusal);
        if (!body)
            return refusal;
        const std::optional<QString> name = textField(*body, QStringLiteral("name"));
        if (!name)
            return badField(QStringLiteral("name"));
        // The guest names no host, so askToPresent fills this in. It is read only when the reply
        // says that something changed.
        qint64 hostId = 0;
        JsonReply r = m_lineup->askToPresent(path[2], *name, now(), &hostId);
        if (r.changed)
            m_hub->publish(hostId);
        return r;
    }
    if (is(Method::Post, {"v3", "remote", "claim"})) {
        JsonReply refusal;
        const std::optional<QJsonObject> body = jsonBody(request, &refusal);
        if (!body)
            return refusal;
        const std::optional<QString> invite = textField(*body, QStringLiteral("invite"));
        const std::optional<QString> label = textField(*body, QStringLiteral("label"));
        if (!invite)
            return badField(QStringLiteral("invite"));
        // Both fields are checked before the claim, so an incomplete request does not touch the
        // invite.
        if (!label)
            return badField(QStringLiteral("label"));
        qint64 hostId = 0;
        JsonReply r = m_lineup->claimRemote(*invite, *label, now(), &hostId);
        if (r.changed)
            m_hub->publish(hostId);
        return r;
    }
    if (path.size() >= 3 && path[0] == QLatin1String("v3") && path[1] == QLatin1String("host")) {
        JsonReply refusal;
        const std::optional<Caller> c = caller(request, &refusal);
        // The second test stops hosts whose access is off, for whom a caller is returned as well.
        if (!c || !refusal.body.isEmpty())
            return refusal;
        // hostCall sees the path without its first two segments: "/v3/host/presenters/7/move"
        // arrives as "presenters", "7", "move".
        JsonReply r = hostCall(request, path.mid(2), *c);
        // Published here for all host calls, so the cases in hostCall need only answer a reply
        // that says whether the lineup changed.
        if (r.changed && r.status == 200)
            m_hub->publish(c->host.id);
        return r;
    }
    return JsonReply::error(404, QStringLiteral("not_found"));
}

std::optional<JsonReply> HttpService::limitGuest(const QHttpServerRequest& request, RateLimiter& limiter,
                                                 Headers* headers)
{
    const QString address = clientAddress(request);
    const qint64 at = now();
    // Only requests let through are recorded, so repeated tries during the wait do not make it
    // longer.
    if (limiter.allowed(address, at)) {
        limiter.record(address, at);
        return std::nullopt;
    }
    // Rounded up to whole seconds, so the client does not come back too early: 1500 ms gives 2, 1
    // ms gives 1. The maximum with 1 turns a wait of 0 into one second.
    const qint64 seconds = (limiter.retryAfterMs(address, at) + 999) / 1000;
    *headers << qMakePair(QByteArray("Retry-After"), QByteArray::number(std::max<qint64>(1, seconds)));
    return JsonReply::error(429, QStringLiteral("too_many_requests"));
}

// Finds the call by method, number of segments and fixed words, checks the form of its fields, and
// leaves the rules to the lineup. The host id comes from the session and never from the request,
// so it is handed on together with any presenter, request or remote id the path names.
JsonReply HttpService::hostCall(const QHttpServerRequest& request, const QStringList& p, const Caller& c)
{
    const Method method = request.method();
    const qint64 host = c.host.id;
    const qint64 now = this->now();
    const bool post = method == Method::Post;
    // Tests the length first, so it can be asked about any position from 0 up.
    const auto at = [&](int i, const char* s) { return p.size() > i && p[i] == QLatin1String(s); };
    JsonReply refusal;
    // Calls that take a body read it here; bad JSON is refused before anything changes.
    const auto body = [&]() { return jsonBody(request, &refusal); };

    if (post && p.size() == 2 && at(0, "event") && at(1, "launch")) {
        const std::optional<QJsonObject> b = body();
        if (!b)
            return refusal;
        const std::optional<QString> name = textField(*b, QStringLiteral("name"));
        if (!name)
            return badField(QStringLiteral("name"));
        // toBool() would quietly read a missing or misspelt field as false, so the type is tested
        // first.
        if (!b->value(QLatin1String("audienceJoining")).isBool())
            return badField(QStringLiteral("audienceJoining"));
        return m_lineup->launchNew(host, *name, b->value(QLatin1String("audienceJoining")).toBool(), now);
    }
    if (post && p.size() == 3 && at(0, "events") && at(2, "launch"))
        return m_lineup->launch(host, p[1], now);
    if (post && p.size() == 2 && at(0, "event") && at(1, "end"))
        return m_lineup->endEvent(host, now);
    if (post && p.size() == 2 && at(0, "event") && at(1, "extend")) {
        const std::optional<QJsonObject> b = body();
        if (!b)
            return refusal;
        const std::optional<qint64> minutes = integerField(*b, QStringLiteral("minutes"));
        if (!minutes)
            return badField(QStringLiteral("minutes"));
        return m_lineup->extendEvent(host, *minutes, now);
    }
    if (post && p.size() == 1 && at(0, "presenters")) {
        const std::optional<QJsonObject> b = body();
        if (!b)
            return refusal;
        const std::optional<QString> email = textField(*b, QStringLiteral("email"));
        if (!email)
            return badField(QStringLiteral("email"));
        return m_lineup->addPresenter(c.host, *email);
    }
    if (post && p.size() == 3 && at(0, "presenters") && at(2, "move")) {
        const std::optional<QJsonObject> b = body();
        if (!b)
            return refusal;
        // Three cases: a string names the presenter to go before, null is passed on as no such
        // presenter, and a missing field is neither of the two and is refused.
        const QJsonValue before = b->value(QLatin1String("before"));
        if (!before.isString() && !before.isNull())
            return badField(QStringLiteral("before"));
        return m_lineup->movePresenter(
            host, p[1], before.isString() ? std::optional<QString>(before.toString()) : std::nullopt);
    }
    if (post && p.size() == 3 && at(0, "presenters") && at(2, "requeue"))
        return m_lineup->requeuePresenter(host, p[1]);
    if (method == Method::Delete && p.size() == 2 && at(0, "presenters"))
        return m_lineup->removePresenter(host, p[1]);
    if (post && p.size() == 3 && at(0, "requests") && at(2, "admit"))
        return m_lineup->admitRequest(host, p[1]);
    if (post && p.size() == 3 && at(0, "requests") && at(2, "dismiss"))
        return m_lineup->dismissRequest(host, p[1]);
    if (post && p.size() == 1 && at(0, "bring-up")) {
        const std::optional<QJsonObject> b = body();
        if (!b)
            return refusal;
        const std::optional<QString> id = textField(*b, QStringLiteral("presenterId"));
        if (!id)
            return badField(QStringLiteral("presenterId"));
        return m_lineup->bringUp(host, *id, now);
    }
    if (post && p.size() == 1 && at(0, "end"))
        return m_lineup->endPitch(host);
    if (post && p.size() == 1 && at(0, "remote"))
        return m_lineup->mintRemoteInvite(host, now);
    if (post && p.size() == 3 && at(0, "remotes") && at(2, "approve")) {
        const std::optional<QJsonObject> b = body();
        if (!b)
            return refusal;
        const std::optional<QString> endsBy = textField(*b, QStringLiteral("endsBy"));
        // A missing field becomes -1, so it shares the refusal below with a time that parses to a
        // negative number.
        const qint64 when = endsBy ? JsonReply::parseTime(*endsBy) : -1;
        if (when < 0)
            return badField(QStringLiteral("endsBy"));
        return m_lineup->approveRemote(host, p[1], when, now);
    }
    if (post && p.size() == 3 && at(0, "remotes") && at(2, "remove"))
        return m_lineup->removeRemote(host, p[1]);
    if (method == Method::Get && p.size() == 1 && at(0, "events"))
        return JsonReply::ok({{QStringLiteral("events"), m_lineup->events(host)}}, false);
    return JsonReply::error(404, QStringLiteral("not_found"));
}

JsonReply HttpService::versionManifest(const QHttpServerRequest& request)
{
    // A missing platform reads as empty and gets the same 404 as an unknown one.
    if (request.query().queryItemValue(QStringLiteral("platform")) != QLatin1String("mac"))
        return JsonReply::error(404, QStringLiteral("unknown_platform"));
    return JsonReply::ok({{QStringLiteral("version"), m_config.appVersion},
                          {QStringLiteral("minimumVersion"), m_config.appMinimumVersion},
                          {QStringLiteral("url"), m_config.appDownloadUrl.toString()}},
                         false);
}

std::optional<QJsonObject> HttpService::oauthBody(const QHttpServerRequest& request, JsonReply* refusal)
{
    // The grant's clients understand its own error codes: a body that cannot be read is an invalid request.
    std::optional<QJsonObject> body = jsonBody(request, refusal);
    // Only the 400 is reworded; a body that is too large keeps its 413.
    if (!body && refusal->status == 400)
        *refusal = JsonReply::error(400, QStringLiteral("invalid_request"));
    return body;
}

JsonReply HttpService::deviceCode(const QHttpServerRequest& request)
{
    JsonReply refusal;
    const std::optional<QJsonObject> body = oauthBody(request, &refusal);
    if (!body)
        return refusal;
    // A missing field compares unequal to any string, so it is refused here too.
    if (textField(*body, QStringLiteral("client_id")) != kClientId)
        return JsonReply::error(400, QStringLiteral("invalid_client"));
    const DeviceGrants::Issued issued = m_grants->issue(kClientId, now());
    // An empty device code means that no grant was issued.
    if (issued.deviceCode.isEmpty())
        return JsonReply::error(500, QStringLiteral("server_error"));
    const QString page = m_config.publicUrl.toString() + QStringLiteral("/device");
    // The second address carries the user code in its query, so a client can open the page with
    // the code already in place; the plain one is for typing it in.
    QUrl complete(page);
    complete.setQuery(QStringLiteral("code=") + issued.userCode);
    return JsonReply::ok({{QStringLiteral("device_code"), issued.deviceCode},
                          {QStringLiteral("user_code"), issued.userCode},
                          {QStringLiteral("verification_uri"), page},
                          {QStringLiteral("verification_uri_complete"), complete.toString()},
                          {QStringLiteral("interval"), issued.interval},
                          {QStringLiteral("expires_in"), issued.expiresIn}},
                         false);
}

JsonReply HttpService::deviceToken(const QHttpServerRequest& request)
{
    JsonReply refusal;
    const std::optional<QJsonObject> body = oauthBody(request, &refusal);
    if (!body)
        return refusal;
    if (textField(*body, QStringLiteral("grant_type")) != kDeviceGrantType)
        return JsonReply::error(400, QStringLiteral("unsupported_grant_type"));
    const std::optional<QString> code = textField(*body, QStringLiteral("device_code"));
    const std::optional<QString> client = textField(*body, QStringLiteral("client_id"));
    if (!code || !client)
        return JsonReply::error(400, QStringLiteral("invalid_request"));
    const DeviceGrants::Poll poll = m_grants->poll(*code, *client, now());
    // The token decides: when there is one the poll has succeeded, otherwise poll.error says why
    // not. That word goes to the client as it is, with status 400, or 500 for "server_error".
    if (!poll.accessToken.isEmpty())
        return JsonReply::ok({{QStringLiteral("access_token"), poll.accessToken},
                              {QStringLiteral("token_type"), QStringLiteral("Bearer")}},
                             false);
    return JsonReply::error(poll.error == QLatin1String("server_error") ? 500 : 400, poll.error);
}

JsonReply HttpService::deviceDecide(const QHttpServerRequest& request)
{
    // Cross-site requests carry neither the cookie's value in the header nor our origin.
    const QByteArray sent = request.value("x-zadizo-csrf");
    const QByteArray expected = cookie(request, kCsrfCookie);
    const QByteArray requestOrigin = request.value("origin");
    // The empty test comes first because a missing header and a missing cookie would otherwise be
    // equal. A request without an Origin header may pass on the token alone, but an origin that is
    // given must be ours.
    if (sent.isEmpty() || !Secrets::equal(sent, expected) ||
        (!requestOrigin.isEmpty() && QString::fromLatin1(requestOrigin) != origin(m_config.publicUrl)))
        return JsonReply::error(403, QStringLiteral("forbidden"));
    JsonReply refusal;
    const std::optional<QJsonObject> body = jsonBody(request, &refusal);
    if (!body)
        return refusal;
    const std::optional<QString> userCode = textField(*body, QStringLiteral("userCode"));
    const std::optional<QString> decision = textField(*body, QStringLiteral("decision"));
    if (!userCode)
        return badField(QStringLiteral("userCode"));
    // A missing decision is unequal to both words and is refused as well.
    if (decision != QLatin1String("approve") && decision != QLatin1String("deny"))
        return badField(QStringLiteral("decision"));
    const qint64 now = this->now();
    const auto answer = [](DeviceGrants::Decision d) {
        switch (d) {
        case DeviceGrants::Decision::Unknown:
            return JsonReply::error(404, QStringLiteral("unknown_code"));
        case DeviceGrants::Decision::Expired:
            return JsonReply::error(409, QStringLiteral("expired_code"));
        case DeviceGrants::Decision::AlreadyDecided:
            return JsonReply::error(409, QStringLiteral("already_decided"));
        case DeviceGrants::Decision::Done:
            break;
        }
        return JsonReply::ok({}, false);
    };
    // The code is checked before the sign-in, so an unknown, expired or used code costs neither a
    // password check nor one of the counted attempts.
    const DeviceGrants::Decision state = m_grants->check(*userCode, now);
    if (state != DeviceGrants::Decision::Done)
        return answer(state);
    // Denying needs no sign-in: it gives nothing away, and 0 is passed in place of a host id.
    if (decision == QLatin1String("deny")) {
        m_grants->decide(*userCode, 0, now);
        return JsonReply::ok({{QStringLiteral("result"), QStringLiteral("denied")}}, false);
    }
    // The address is trimmed, but the password is taken exactly as sent, since spaces may belong
    // to it. Missing fields become empty and go through the same login check.
    const QString email = textField(*body, QStringLiteral("email")).value_or(QString()).trimmed();
    const QString password = textField(*body, QStringLiteral("password")).value_or(QString());
    const QString addressKey = clientAddress(request);
    // Lowered for counting only, so that different spellings of one address share the five
    // attempts.
    const QString emailKey = email.toLower();
    // Asked before the password check, so a blocked client does not cost the hashing. Either limit
    // is enough to refuse: one holds back a client trying many accounts, the other many clients
    // trying one account.
    if (!m_byAddress.allowed(addressKey, now) || !m_byEmail.allowed(emailKey, now))
        return JsonReply::error(429, QStringLiteral("too_many_attempts"));
    const std::optional<Host> host = m_accounts->checkLogin(email, password);
    if (!host) {
        // Only failures are recorded, so signing in correctly uses up nothing.
        m_byAddress.record(addressKey, now);
        m_byEmail.record(emailKey, now);
        // The same answer for an unknown address and a wrong password, so it does not tell which
        // accounts exist.
        return JsonReply::error(401, QStringLiteral("invalid_login"));
    }
    // The result is looked at again, because the code may have expired or been decided since the
    // check above.
    const DeviceGrants::Decision done = m_grants->decide(*userCode, host->id, now);
    if (done != DeviceGrants::Decision::Done)
        return answer(done);
    return JsonReply::ok(
        {{QStringLiteral("result"), QStringLiteral("approved")}, {QStringLiteral("name"), host->name}},
        false);
}

} // namespace Zadizo
