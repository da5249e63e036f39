/*
 * Runs the server program as a child process and talks to it from outside: over HTTP, through its
 * command line and through a host WebSocket. start() learns the port from a file that the program
 * writes, and only then do the HTTP helpers have a base address; signIn() and decide() build on
 * those helpers. HostSocket queues incoming frames while the event loop runs, and its waiting
 * methods run that loop in short steps until their condition or deadline is met.
 */
#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

namespace Zadizo::Test {

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::start(const QStringList& extraFlags)
{
    // Flags are remembered, so a restart with start() alone uses those of the last call that gave
    // some.
    if (!extraFlags.isEmpty())
        m_flags = extraFlags;
    const QString portFile = m_dir.filePath(QStringLiteral("port"));
    // A port file left by an earlier run would otherwise be read before the new process writes its
    // own.
    QFile::remove(portFile);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A restart keeps the port, so that the links the service wrote stay the same.
    m_process->start(QStringLiteral(ZADIZO_SERVER_PATH),
                     QStringList{"serve", "--listen", QStringLiteral("127.0.0.1:%1").arg(m_port),
                                 "--database", m_database, "--port-file", portFile} +
                         m_flags);
    if (!m_process->waitForStarted(10000))
        return false;
    QDeadlineTimer deadline(20000);
    // A program that exits early ends the wait at once instead of using up the 20 seconds.
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            // A file that is still empty parses as 0 and is read again on the next round.
            m_port = quint16(f.readAll().trimmed().toUInt());
            if (m_port != 0) {
                m_http.setBase(url());
                return true;
            }
        }
        QTest::qWait(20);
    }
    return false;
}

bool ServerProcess::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return true;
    // Asks the program to end by itself; the result is true only if it exits with code 0 within 20
    // seconds.
    m_process->terminate();
    const bool ended = m_process->waitForFinished(20000);
    const bool clean = ended && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    // Destroying the QProcess kills a program that is still running, so none outlives this call.
    m_process.reset();
    return clean;
}

QUrl ServerProcess::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

int ServerProcess::command(const QStringList& args, const QByteArray& input, QString* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(ZADIZO_SERVER_PATH), args + QStringList{"--database", m_database});
    p.write(input);
    // Closing the input gives the command an end of file, so one that reads to the end doesn't
    // hang.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    // A crash gives -1, which sets it apart from the codes the program returns itself.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool ServerProcess::addHost(const QString& email, const QString& name, const QString& password)
{
    // The password goes in as a line on standard input, not as an argument, where the process list
    // would show it.
    return command({"host", "add", email, name}, password.toUtf8() + '\n') == 0;
}

ServerProcess::Reply ServerProcess::decide(const QString& userCode, const QString& email,
                                           const QString& password, const QString& decision)
{
    const Reply page = request("GET", QStringLiteral("/device?code=") + userCode);
    // The page echoes its cookie's value in a header.
    const QByteArray cookie = page.header("Set-Cookie").split(';').value(0);
    // For "name=value; Path=/" the line above keeps "name=value", and this takes what follows the
    // first '=', so a value that itself contains '=' stays whole. The cookie and this value are
    // both sent back below.
    const QByteArray csrf = cookie.mid(cookie.indexOf('=') + 1);
    const QJsonObject body{
        {"userCode", userCode}, {"email", email}, {"password", password}, {"decision", decision}};
    return request("POST", QStringLiteral("/device/decide"),
                   QJsonDocument(body).toJson(QJsonDocument::Compact), {},
                   {{"X-Zadizo-CSRF", csrf}, {"Cookie", cookie}});
}

QString ServerProcess::signIn(const QString& email, const QString& password)
{
    const Reply code = post(QStringLiteral("/api/auth/device/code"), {{"client_id", "zadizo-menubar"}});
    if (code.status != 200 ||
        decide(code.json["user_code"].toString(), email, password, "approve").status != 200)
        return {};
    // The device flow names the least number of seconds between polls, so the one token request is
    // made after that time.
    QTest::qWait(code.json["interval"].toInt() * 1000);
    const Reply token = post(QStringLiteral("/api/auth/device/token"),
                             {{"grant_type", "urn:ietf:params:oauth:grant-type:device_code"},
                              {"device_code", code.json["device_code"].toString()},
                              {"client_id", "zadizo-menubar"}});
    // An empty string means that no token was given, as with the early return above.
    return token.json["access_token"].toString();
}

HostSocket::HostSocket(const QUrl& url, const QString& bearer)
{
    QUrl ws = url;
    // The socket uses the host and port of the HTTP address; just the scheme and the path are
    // replaced.
    ws.setScheme(QStringLiteral("ws"));
    ws.setPath(QStringLiteral("/v3/host/socket"));
    QNetworkRequest req(ws);
    req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    // Connected before open(), so the first frame can't be missed. The lambda holds this, which is
    // fine because m_socket is a member and its connections end with it.
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket, [this](const QString& text) {
        m_frames << QJsonDocument::fromJson(text.toUtf8()).object();
    });
    m_socket.open(req);
}

bool HostSocket::waitOpen(int ms)
{
    QDeadlineTimer deadline(ms);
    // A refused connection falls back to the unconnected state and ends the wait before the
    // deadline.
    while (!deadline.hasExpired() && m_socket.state() != QAbstractSocket::ConnectedState &&
           m_socket.state() != QAbstractSocket::UnconnectedState)
        QTest::qWait(10);
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

QJsonObject HostSocket::next(const QString& type, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        while (!m_frames.isEmpty()) {
            // Frames of other types are dropped on the way: with A, B, A queued, next("B")
            // discards the first A and leaves the last. Ask for frames in the order they arrive.
            const QJsonObject f = m_frames.takeFirst();
            if (f.value("type").toString() == type)
                return f;
        }
        // Checked after the queue has been searched, so frames already there are found even with a
        // timeout of 0.
        if (deadline.hasExpired())
            return {};
        QTest::qWait(5);
    }
}

bool HostSocket::quiet(const QString& type, int ms)
{
    // Waits the full time, then answers true if no such frame is queued. Frames that came before
    // the call count too, and none are taken, so next() can still return them.
    QTest::qWait(ms);
    for (const QJsonObject& f : m_frames) {
        if (f.value("type").toString() == type)
            return false;
    }
    return true;
}

} // namespace Zadizo::Test
