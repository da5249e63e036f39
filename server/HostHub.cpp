#include "HostHub.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace Zadizo {

namespace {
constexpr qint64 kMaxFrameBytes = 256 * 1024;

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
} // namespace

HostHub::HostHub(Database& db, Lineup& lineup, Sessions& sessions, QJsonArray iceServers, QObject* parent)
    : QObject(parent), m_db(db), m_lineup(lineup), m_sessions(sessions),
      m_iceFrame(compact(
          {{QStringLiteral("type"), QStringLiteral("ice")}, {QStringLiteral("iceServers"), iceServers}}))
{
    m_db.followLineups(this, [this](qint64 hostId) { refresh(hostId); });
}

HostHub::~HostHub()
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        it->socket->disconnect(this);
        it->socket->abort();
        delete it->socket;
    }
}

int HostHub::connectionCount() const
{
    return int(m_connections.size());
}

void HostHub::attach(std::unique_ptr<QWebSocket> owned, qint64 hostId, const QString& token)
{
    QWebSocket* socket = owned.release();
    socket->setParent(nullptr);
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    m_connections.insert(socket, Connection{hostId, token, socket});
    m_byHost.insert(hostId, socket);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onText(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    socket->sendTextMessage(m_iceFrame);
    socket->sendTextMessage(compact(m_lineup.snapshot(hostId)));
}

void HostHub::drop(QWebSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    m_byHost.remove(it->hostId, socket);
    m_connections.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
}

void HostHub::publish(qint64 hostId)
{
    m_db.announceLineup(hostId);
    refresh(hostId);
}

void HostHub::refresh(qint64 hostId)
{
    Q_EMIT lineupChanged(hostId);
    if (!m_byHost.contains(hostId))
        return;
    m_dirty.insert(hostId);
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &HostHub::flush);
    }
}

void HostHub::flush()
{
    m_flushQueued = false;
    const QSet<qint64> dirty = std::exchange(m_dirty, {});
    for (qint64 hostId : dirty)
        sendTo(hostId, compact(m_lineup.snapshot(hostId)));
}

void HostHub::sendTo(qint64 hostId, const QString& text)
{
    const auto sockets = m_byHost.values(hostId);
    for (QWebSocket* s : sockets)
        s->sendTextMessage(text);
}

void HostHub::showJoin(qint64 hostId)
{
    sendTo(hostId, QStringLiteral("{\"type\":\"show-join\"}"));
}

void HostHub::relayToHost(qint64 hostId, const QString& text)
{
    sendTo(hostId, text);
}

void HostHub::addPresenter(const QString& presenterId, PresenterSink sink)
{
    m_presenters.insert(presenterId, std::move(sink));
}

void HostHub::removePresenter(const QString& presenterId)
{
    m_presenters.remove(presenterId);
}

void HostHub::onText(QWebSocket* socket, const QString& text)
{
    const auto it = m_connections.constFind(socket);
    if (it == m_connections.constEnd())
        return;
    const Connection c = *it;
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(QLatin1String("type")).toString();
    if (type == QLatin1String("heartbeat")) {
        // A heartbeat also re-checks the token, so a revoked session loses its socket within one beat.
        if (m_sessions.hostFor(c.token) != c.hostId) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("session revoked"));
            return;
        }
        const QJsonValue mac = frame.value(QLatin1String("mac"));
        const QVariant onPower = mac.isObject() && mac[QLatin1String("onPower")].isBool()
                                     ? QVariant(mac[QLatin1String("onPower")].toBool() ? 1 : 0)
                                     : QVariant();
        const QVariant lid = mac.isObject() && mac[QLatin1String("lidClosed")].isBool()
                                 ? QVariant(mac[QLatin1String("lidClosed")].toBool() ? 1 : 0)
                                 : QVariant();
        m_db.run(QStringLiteral(
                     "UPDATE hosts SET last_seen = ?, stage = ?, on_power = ?, lid_closed = ? WHERE id = ?"),
                 {QDateTime::currentMSecsSinceEpoch(), frame.value(QLatin1String("stage")).toBool() ? 1 : 0,
                  onPower, lid, c.hostId});
        Q_EMIT heartbeatRecorded(c.hostId);
        return;
    }
    if (type == QLatin1String("answer") || type == QLatin1String("candidate")) {
        // The venue page's answers go to the presenter they name, if that presenter is in this host's event.
        const QString presenterId = frame.value(QLatin1String("presenterId")).toString();
        const auto sink = m_presenters.constFind(presenterId);
        if (sink != m_presenters.constEnd() && m_lineup.presenterInCurrentEvent(c.hostId, presenterId))
            (*sink)(text);
    }
}

} // namespace Zadizo
