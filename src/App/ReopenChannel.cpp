#include "App/ReopenChannel.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace Zadizo {

namespace {

constexpr int answerMs = 2000;
// While the first start sets up its server, a second one keeps trying for this long.
constexpr int attempts = 50;
constexpr int attemptGapMs = 100;
const QByteArray request = QByteArrayLiteral("reopen\n");
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

} // namespace

ReopenChannel::ReopenChannel(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

ReopenChannel::~ReopenChannel()
{
    m_server.close();
}

QString ReopenChannel::defaultPath()
{
    // The runtime directory is the user's own (mode 0700), so nobody else reaches the socket.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/zadizo-reopen");
}

ReopenChannel::Role ReopenChannel::claim()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    // Stale only when its process is gone, never by age.
    m_lock->setStaleLockTime(0);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (m_lock->tryLock(0)) {
            QLocalServer::removeServer(m_path);
            return m_server.listen(m_path) ? Role::first : Role::failed;
        }
        if (tellRunning())
            return Role::handedOver;
        QThread::msleep(attemptGapMs);
    }
    return Role::failed;
}

bool ReopenChannel::tellRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(answerMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(answerMs))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(answerMs))
        reply += socket.readAll();
    return reply == acknowledgement;
}

void ReopenChannel::answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        // Nothing but the one short line is ever sent.
        if (socket->bytesAvailable() > request.size())
            socket->disconnectFromServer();
        return;
    }
    if (socket->readLine(request.size() + 1) == request) {
        socket->write(acknowledgement);
        Q_EMIT reopened();
    }
    socket->disconnectFromServer();
}

} // namespace Zadizo
