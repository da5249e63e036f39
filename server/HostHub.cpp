/*
 * Holds the open host sockets and sends each host's lineup to them. A change marks the host dirty
 * and queues one flush, which sends a single frame to that host's sockets on the next turn of the
 * event loop. Each socket also has a row in HostPresence, and whenever rows or heartbeats change,
 * followStage lets the lineup judge the stage again. A connection with an empty presenceId is no
 * longer counted: it gets no more text and its own text is ignored.
 */
#include "HostHub.h"

#include "SocketFrames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <utility>

namespace Zadizo {

HostHub::HostHub(Database& db, Lineup& lineup, Sessions& sessions, HostPresence& presence, Clock& clock,
                 QJsonArray iceServers, QObject* parent)
    : QObject(parent), m_db(db), m_lineup(lineup), m_sessions(sessions), m_presence(presence), m_clock(clock),
      m_iceFrame(SocketFrames::ice(iceServers))
{
    // Calls refresh and not publish: the news came through the database, and publishing would
    // announce it there again.
    m_db.followLineups(this, [this](qint64 hostId) { refresh(hostId); });
    m_db.onRestored([this] {
        // What happened to this instance's sockets while the store was away is written again.
        m_presence.forgetInstance();
        for (Connection& c : m_connections) {
            // A connection already released has no id and must not be counted again.
            if (!c.presenceId.isEmpty())
                c.presenceId = m_presence.opened(c.hostId, c.sessionId, now());
        }
        // Forgotten before the loop, so that followStage and the next frames start from what the
        // restored database says.
        m_lineup.forgetAll();
        for (qint64 hostId : m_byHost.uniqueKeys()) {
            followStage(hostId);
            refresh(hostId);
        }
        Q_EMIT everythingChanged();
    });
    // A file of our own holds no socket of anyone else: what a previous run left is gone.
    const bool alone = m_db.dialect() == Database::Dialect::Sqlite;
    // With `alone`, rows of other instances go at once; otherwise they stay until they have not
    // been renewed for kLapseMs.
    m_lastRenew = now();
    for (qint64 hostId : m_presence.renew(m_lastRenew, alone))
        followStage(hostId);
}

HostHub::~HostHub()
{
    // All sockets are released before any host is judged: a host with two sockets would otherwise
    // still seem present after the first.
    QSet<qint64> hosts;
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        hosts.insert(release(*it));
        // Disconnected before the abort, so that no signal runs drop() and changes m_connections
        // during this loop.
        it->socket->disconnect(this);
        it->socket->abort();
        delete it->socket;
    }
    // The host is away from now on; the rules count from here, also across a restart.
    for (qint64 hostId : hosts) {
        // Goes round publish(), whose flush would need sockets and a later turn. Only the
        // announcement is still of use.
        if (hostId != 0 && m_lineup.followStage(hostId, now()))
            m_db.announceLineup(hostId);
    }
}

void HostHub::attach(std::unique_ptr<QWebSocket> owned, const Sessions::Session& session)
{
    QWebSocket* socket = owned.release();
    SocketFrames::adopt(socket);
    const QString presenceId = m_presence.opened(session.hostId, session.id, now());
    m_connections.insert(socket, Connection{session.hostId, session.id, presenceId, socket, {}});
    m_byHost.insert(session.hostId, socket);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onText(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    // The stage may be back: the first snapshot already says so.
    followStage(session.hostId);
    sendLineup(m_connections[socket], m_lineup.frame(session.hostId));
}

void HostHub::sendLineup(Connection& c, const Lineup::Frame& frame)
{
    // An empty key matches nothing, so a frame without a key is sent each time.
    if (!frame.key.isEmpty() && frame.key == c.sentKey)
        return;
    c.sentKey = frame.key;
    c.socket->sendTextMessage(frame.text);
}

void HostHub::followStage(qint64 hostId)
{
    if (m_lineup.followStage(hostId, now()))
        publish(hostId);
}

qint64 HostHub::release(Connection& c)
{
    // Makes a second release harmless: after cutOff(), the drop() that follows gets 0 and does not
    // judge the stage again.
    if (c.presenceId.isEmpty())
        return 0;
    m_presence.closed(std::exchange(c.presenceId, QString()));
    m_byHost.remove(c.hostId, c.socket);
    return c.hostId;
}

void HostHub::cutOff(QWebSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const qint64 hostId = release(*it);
    // The entry stays in m_connections until the disconnected signal leads to drop(), which erases
    // it and deletes the socket.
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("session revoked"));
    if (hostId != 0)
        followStage(hostId);
}

void HostHub::drop(QWebSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const qint64 hostId = release(*it);
    m_connections.erase(it);
    socket->disconnect(this);
    // Deleted later, because drop() runs inside a signal of this very socket.
    socket->deleteLater();
    if (hostId != 0)
        followStage(hostId);
}

void HostHub::publish(qint64 hostId)
{
    m_db.announceLineup(hostId);
    changed(hostId);
}

void HostHub::refresh(qint64 hostId)
{
    m_lineup.forget(hostId);
    changed(hostId);
}

void HostHub::changed(qint64 hostId)
{
    Q_EMIT lineupChanged(hostId);
    if (!m_byHost.contains(hostId))
        return;
    m_dirty.insert(hostId);
    // One timer serves all hosts marked before it fires.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &HostHub::flush);
    }
}

void HostHub::flush()
{
    m_flushQueued = false;
    // The flag and the set are cleared before the loop, so a change made during it, such as a
    // cutOff() that alters the stage, queues a new flush.
    const QSet<qint64> dirty = std::exchange(m_dirty, {});
    for (qint64 hostId : dirty) {
        // One text per host and turn, however many changes came before it.
        const Lineup::Frame frame = m_lineup.frame(hostId);
        // A list of its own, since cutOff() removes sockets from m_byHost while the loop runs.
        const auto sockets = m_byHost.values(hostId);
        for (QWebSocket* s : sockets) {
            Connection& c = m_connections[s];
            // A revoked session hears nothing more, not even the lineup it had.
            if (m_sessions.revoked(c.sessionId))
                cutOff(s);
            else
                sendLineup(c, frame);
        }
    }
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
    const auto sockets = m_byHost.values(hostId);
    for (QWebSocket* s : sockets) {
        Connection& c = m_connections[s];
        // The exchange sets the flag and answers its former value, so the ICE frame goes ahead of
        // the first signalling text and is not repeated on that socket.
        if (!std::exchange(c.iceSent, true))
            s->sendTextMessage(m_iceFrame);
        s->sendTextMessage(text);
    }
}

void HostHub::addPresenter(const QString& presenterId, PresenterSink sink)
{
    m_presenters.insert(presenterId, std::move(sink));
}

void HostHub::removePresenter(const QString& presenterId)
{
    m_presenters.remove(presenterId);
}

void HostHub::tick(qint64 now)
{
    const QStringList revoked = m_presence.revoked();
    if (!revoked.isEmpty()) {
        const QList<QWebSocket*> sockets = m_connections.keys();
        for (QWebSocket* s : sockets) {
            if (revoked.contains(m_connections.value(s).presenceId))
                cutOff(s);
        }
    }
    // Renewing every 20 seconds against a lapse of 60 lets a renewal or two come late before other
    // instances drop the rows.
    if (now - m_lastRenew >= HostPresence::kRenewMs) {
        m_lastRenew = now;
        for (qint64 hostId : m_presence.renew(now))
            followStage(hostId);
    }
}

void HostHub::onText(QWebSocket* socket, const QString& text)
{
    const auto it = m_connections.constFind(socket);
    if (it == m_connections.constEnd() || it->presenceId.isEmpty())
        return;
    // Copied, so that it does not depend on m_connections staying unchanged below.
    const Connection c = *it;
    // Text that is not a JSON object gives an empty one, whose type matches nothing and is
    // ignored.
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(QLatin1String("type")).toString();
    const bool beat = type == QLatin1String("heartbeat");
    const bool signal = type == QLatin1String("answer") || type == QLatin1String("candidate");
    if (!beat && !signal)
        return;
    // Each also re-checks the session, so a revoked one can neither beat nor reach a presenter.
    if (m_sessions.revoked(c.sessionId)) {
        cutOff(socket);
        return;
    }
    if (beat) {
        const QJsonValue mac = frame.value(QLatin1String("mac"));
        // Gives a value only when "mac" is an object and the key holds true or false; anything
        // else counts as no word.
        const auto flag = [&](const char* key) {
            const QJsonValue v = mac.isObject() ? mac[QLatin1String(key)] : QJsonValue();
            return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
        };
        m_presence.beat(c.hostId, frame.value(QLatin1String("stage")).toBool(), flag("onPower"),
                        flag("lidClosed"), now());
        followStage(c.hostId);
        return;
    }
    // The venue page's answers go to the presenter they name, if that presenter is in this host's event.
    const QString presenterId = frame.value(QLatin1String("presenterId")).toString();
    const auto sink = m_presenters.constFind(presenterId);
    // Both must hold: a sink is registered under that id, and the presenter belongs to this host's
    // current event.
    if (sink != m_presenters.constEnd() && m_lineup.presenterInCurrentEvent(c.hostId, presenterId))
        (*sink)(text);
}

} // namespace Zadizo
