/*
 * Plays an HTTP and WebSocket server on a local port, giving each request the next reply scripted
 * for its method and path, or the default. Bytes flow from onConnection() into a buffer per
 * connection; process() cuts whole requests out of it, records them, asks take() for the reply and
 * lets answer() send it. A WebSocket handshake on an accepted path goes to upgrade() instead,
 * which moves the socket from m_connections to m_sockets. It all runs on the event loop of the
 * server's thread, so a test must keep that loop turning while it waits.
 */
#include "ScriptedServer.h"

#include "ScriptedSocket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace Zadizo::Test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The condition is tested before the deadline, so one already met returns at once even with a zero
// timeout. qWait runs the event loop, without which the server could neither accept nor answer.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace

// Routes are looked up without the query: /a?b=1 is found under /a, while target keeps the whole
// text.
QByteArray ScriptedRequest::path() const
{
    const auto query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

// The first matching line wins, and names compare without regard to case. A header that is present
// but empty gives an empty value, not nullopt.
std::optional<QByteArray> ScriptedRequest::header(QByteArrayView name) const
{
    for (const auto& line : headerLines) {
        const auto colon = line.indexOf(':');
        if (colon >= 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

// Shows repeated headers, which header() hides by stopping at the first.
qsizetype ScriptedRequest::headerCount(QByteArrayView name) const
{
    qsizetype count = 0;
    for (const auto& line : headerLines) {
        const auto colon = line.indexOf(':');
        if (colon >= 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

// An empty body gets no Content-Type, as suits a 204.
ScriptedReply ScriptedReply::json(int status, QByteArray body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    if (!reply.body.isEmpty())
        reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return reply;
}

ScriptedReply ScriptedReply::stall()
{
    ScriptedReply reply;
    reply.kind = Kind::Stall;
    return reply;
}

ScriptedReply ScriptedReply::drop()
{
    ScriptedReply reply;
    reply.kind = Kind::Drop;
    return reply;
}

// The bytes go out as they are and the connection then closes; status, headers and body are not
// used.
ScriptedReply ScriptedReply::rawBytes(QByteArray bytes)
{
    ScriptedReply reply;
    reply.kind = Kind::Raw;
    reply.raw = std::move(bytes);
    return reply;
}

ScriptedReply& ScriptedReply::withHeader(QByteArray name, QByteArray value)
{
    headers.append(std::pair<QByteArray, QByteArray>(std::move(name), std::move(value)));
    return *this;
}

ScriptedReply& ScriptedReply::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

struct ScriptedServer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false; // a reply is pending (delayed) or the connection is stalled or upgraded
};

ScriptedServer::ScriptedServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::onConnection);
    // Port 0 lets the system pick a free one, so servers can run side by side; port() tells which
    // it was.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("scripted server cannot listen: %s", qPrintable(m_server.errorString()));
}

ScriptedServer::~ScriptedServer()
{
    abortAll();
}

quint16 ScriptedServer::port() const
{
    return m_server.serverPort();
}

QUrl ScriptedServer::url(const QString& scheme) const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

// Replies for the same method and path queue up, and each serves one request.
void ScriptedServer::enqueue(const QByteArray& method, const QByteArray& path, ScriptedReply reply)
{
    m_routes[{method, path}].push_back(std::move(reply));
}

void ScriptedServer::setDefault(ScriptedReply reply)
{
    m_default = std::move(reply);
}

// Counts every request since the server began, not those since this call.
bool ScriptedServer::waitForRequests(qsizetype count, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return m_requests.size() >= count; }, timeout);
}

void ScriptedServer::acceptWebSocket(const QByteArray& path)
{
    m_socketPaths.insert(path);
}

bool ScriptedServer::waitForSockets(qsizetype count, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return m_sockets.size() >= count; }, timeout);
}

void ScriptedServer::abortAll()
{
    // Collected first because abort() emits disconnected at once, and its handler erases from
    // m_connections, which would break a loop over the map.
    QList<QPointer<QTcpSocket>> open;
    for (auto& [socket, connection] : m_connections)
        open.append(connection->socket);
    for (const auto& socket : open)
        if (socket)
            socket->abort();
    for (auto* socket : m_sockets)
        socket->abort();
}

void ScriptedServer::onConnection()
{
    while (auto* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        // The pointer stays valid while the map changes, since the map owns the Connection through
        // a unique_ptr.
        auto* raw = connection.get();
        m_connections.emplace(socket, std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] {
            if (raw->socket && !raw->busy) {
                raw->buffer += raw->socket->readAll();
                process(raw);
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            auto found = m_connections.find(socket);
            // A busy entry is kept, because the timer of a delayed reply or a caller further up
            // may still use the pointer to it.
            if (found != m_connections.end() && !found->second->busy) {
                m_connections.erase(found);
                socket->deleteLater();
            }
        });
    }
}

// Loops because one read can bring several requests, and returns at a partial one, whose bytes
// wait in the buffer for more.
void ScriptedServer::process(Connection* connection)
{
    while (!connection->busy) {
        const auto end = connection->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        ScriptedRequest request;
        const auto lines = connection->buffer.left(end).split('\n');
        const auto first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        request.version = first.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            auto line = lines[i];
            // Only the carriage return left by splitting at the newline goes; other whitespace
            // stays for tests that look at the raw lines.
            if (line.endsWith('\r'))
                line.chop(1);
            request.headerLines.append(line);
        }
        const auto length = request.header("Content-Length").value_or("0").toLongLong();
        // Four bytes cover the blank line: with end at 50 and a length of 10, the body starts at
        // 54 and 64 bytes are needed. Nothing is removed before that, so the head is parsed again
        // on the next read.
        if (connection->buffer.size() < end + 4 + length)
            return;
        request.body = connection->buffer.mid(end + 4, length);
        connection->buffer.remove(0, end + 4 + length);
        m_requests.append(request);
        Q_EMIT requestReceived();

        bool scripted = false;
        // Taken before the upgrade check, so a scripted reply wins over an accepted path, and a
        // test can refuse a handshake.
        auto reply = take(request, &scripted);
        const bool wantsUpgrade =
            request.header("Upgrade").value_or("").compare("websocket", Qt::CaseInsensitive) == 0;
        if (wantsUpgrade && !scripted && m_socketPaths.contains(request.path())) {
            upgrade(connection, request);
            // upgrade() has destroyed the connection, so the loop must not test it again.
            return;
        }
        if (reply.delay.count() > 0) {
            // Holds back further requests on this connection, so replies leave in the order of the
            // requests.
            connection->busy = true;
            QTimer::singleShot(reply.delay, this, [this, connection, reply] {
                connection->busy = false;
                if (!connection->socket)
                    return;
                answer(connection, reply);
                if (connection->socket && connection->socket->state() == QAbstractSocket::ConnectedState)
                    process(connection);
            });
            return;
        }
        answer(connection, reply);
    }
}

ScriptedReply ScriptedServer::take(const ScriptedRequest& request, bool* scripted)
{
    auto route = m_routes.find({request.method, request.path()});
    if (route == m_routes.end() || route->second.empty()) {
        *scripted = false;
        // The default is copied and not used up; it also serves routes whose queue has run empty.
        return m_default;
    }
    *scripted = true;
    auto reply = std::move(route->second.front());
    route->second.pop_front();
    return reply;
}

void ScriptedServer::answer(Connection* connection, const ScriptedReply& reply)
{
    auto* socket = connection->socket.data();
    switch (reply.kind) {
    case ScriptedReply::Kind::Stall:
        connection->busy = true;
        return;
    case ScriptedReply::Kind::Drop:
        // Set before abort(), whose disconnected signal would otherwise free the connection that
        // process() still tests afterwards.
        connection->busy = true;
        socket->abort();
        return;
    case ScriptedReply::Kind::Raw:
        connection->busy = true;
        socket->write(reply.raw);
        // Closes only after the pending bytes are written, unlike abort().
        socket->disconnectFromHost();
        return;
    case ScriptedReply::Kind::Http:
        break;
    }
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // Always computed from the body, so a script that adds this header itself sends it twice.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    out += reply.body;
    socket->write(out);
}

void ScriptedServer::upgrade(Connection* connection, const ScriptedRequest& request)
{
    connection->busy = true;
    auto* tcp = connection->socket.data();
    const auto key = request.header("Sec-WebSocket-Key").value_or("");
    // The accept value RFC 6455 prescribes: the client's key with a fixed GUID appended, hashed
    // with SHA-1 and put in base64.
    const auto accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
            .toBase64();
    tcp->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " +
               accept + "\r\n\r\n");
    // Drops the handlers from onConnection() before the Connection they point to is erased below.
    QObject::disconnect(tcp, nullptr, this, nullptr);
    // Copied before the erase frees the buffer; these are bytes the client sent right behind its
    // handshake.
    const auto rest = connection->buffer;
    m_connections.erase(tcp);
    auto* socket = new ScriptedSocket(tcp, request, this);
    m_sockets.append(socket);
    // Announced before those bytes are fed in, so that listeners can connect in time for the first
    // frames.
    Q_EMIT socketOpened(socket);
    if (!rest.isEmpty())
        socket->feed(rest);
}

} // namespace Zadizo::Test
