#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <utility>

class QTcpSocket;

namespace Zadizo::Test {

class ScriptedSocket;

// One request exactly as it came off the wire.
struct ScriptedRequest
{
    QByteArray method;
    QByteArray target; // undecoded, query included
    QByteArray version;
    QList<QByteArray> headerLines; // as received, without the line ends
    QByteArray body;

    // The target without its query.
    QByteArray path() const;
    // The value of the first header with this name (names compare without letter case), trimmed.
    std::optional<QByteArray> header(QByteArrayView name) const;
    qsizetype headerCount(QByteArrayView name) const;
};

// What the server does with one request.
struct ScriptedReply
{
    enum class Kind {
        Http,  // status, headers and body
        Stall, // read the request, then say nothing and keep the connection open
        Drop,  // close the connection without a byte
        Raw,   // send raw bytes, then close
    };
    Kind kind = Kind::Http;
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray raw;
    // Waits this long before answering (real time).
    std::chrono::milliseconds delay{0};

    static ScriptedReply json(int status, QByteArray body = {});
    static ScriptedReply stall();
    static ScriptedReply drop();
    static ScriptedReply rawBytes(QByteArray bytes);
    ScriptedReply& withHeader(QByteArray name, QByteArray value);
    ScriptedReply& after(std::chrono::milliseconds wait);
};

// HTTP and WebSocket on one 127.0.0.1 port chosen by the system. Each route (method and path) has a queue of
// scripted replies; when it is empty the default reply answers. Every request and every socket frame is
// recorded.
class ScriptedServer : public QObject
{
    Q_OBJECT

public:
    explicit ScriptedServer(QObject* parent = nullptr);
    ~ScriptedServer() override;

    quint16 port() const;
    // http://127.0.0.1:<port>, or with another scheme such as ws.
    QUrl url(const QString& scheme = QStringLiteral("http")) const;

    // Queues a reply for requests whose method and path (without query) match.
    void enqueue(const QByteArray& method, const QByteArray& path, ScriptedReply reply);
    // Answers requests that have nothing queued; a bare 404 unless set.
    void setDefault(ScriptedReply reply);

    const QList<ScriptedRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until this many requests have arrived in total.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Upgrade requests to this path become WebSocket connections, unless a reply is queued for GET on it.
    void acceptWebSocket(const QByteArray& path);
    const QList<ScriptedSocket*>& sockets() const { return m_sockets; }
    bool waitForSockets(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Closes every open connection at once.
    void abortAll();

Q_SIGNALS:
    void requestReceived();
    void socketOpened(Zadizo::Test::ScriptedSocket* socket);

private:
    struct Connection;
    void onConnection();
    void process(Connection* connection);
    void answer(Connection* connection, const ScriptedReply& reply);
    void upgrade(Connection* connection, const ScriptedRequest& request);
    ScriptedReply take(const ScriptedRequest& request, bool* scripted);

    QTcpServer m_server;
    std::map<std::pair<QByteArray, QByteArray>, std::deque<ScriptedReply>> m_routes;
    ScriptedReply m_default = ScriptedReply::json(404);
    QSet<QByteArray> m_socketPaths;
    QList<ScriptedRequest> m_requests;
    QList<ScriptedSocket*> m_sockets;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
};

} // namespace Zadizo::Test
