#pragma once

#include "HttpClient.h"

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebSocket>

#include <memory>

namespace Zadizo::Test {

// The real zadizo-server program on a loopback port with a database of its own, plus small synchronous
// clients.
class ServerProcess
{
public:
    ServerProcess();
    ~ServerProcess();

    // A postgres:// address instead of the SQLite file of its own; call before start().
    void setDatabase(const QString& where) { m_database = where; }
    bool start(const QStringList& extraFlags = {});
    bool stop();
    QUrl url(const QString& path = {}) const;

    // Runs a command of the program against the same database; answers its exit code, output in `out`.
    int command(const QStringList& args, const QByteArray& input = {}, QString* out = nullptr);
    bool addHost(const QString& email, const QString& name, const QString& password);

    using Reply = HttpClient::Reply;
    Reply request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                  const QString& bearer = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        return m_http.request(method, path, body, bearer, headers);
    }
    Reply post(const QString& path, const QJsonObject& body, const QString& bearer = {})
    {
        return m_http.post(path, body, bearer);
    }

    // The whole device sign-in as the app and a browser do it; answers the session token.
    QString signIn(const QString& email, const QString& password);
    // Approves or denies a user code the way the approval page's script does.
    Reply decide(const QString& userCode, const QString& email, const QString& password,
                 const QString& decision);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    HttpClient m_http;
    QStringList m_flags;
    QString m_database = m_dir.filePath(QStringLiteral("db.sqlite"));
};

// A host socket that keeps every frame it gets.
class HostSocket
{
public:
    explicit HostSocket(const QUrl& url, const QString& bearer);
    bool waitOpen(int ms = 5000);
    // The next frame of that type that arrived after the last one taken; empty object on timeout.
    QJsonObject next(const QString& type, int ms = 5000);
    // Whether a frame of that type arrives within `ms`.
    bool quiet(const QString& type, int ms = 300);
    void send(const QString& text) { m_socket.sendTextMessage(text); }
    QWebSocket& socket() { return m_socket; }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_frames;
};

} // namespace Zadizo::Test
