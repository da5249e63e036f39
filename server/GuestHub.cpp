/*
 * Holds the web sockets of presenters' pages and of phones and pushes each guest their own view of
 * the lineup. attach() ties a socket to a seat and sends its first state; later, changed()
 * collects the hosts whose lineup moved and flush() sends the new views in one go on the next
 * event loop turn. Frames from guests arrive in onText(), which listens to presenters only and
 * either relays them to the host or records them in the lineup. m_sockets is the shared state: its
 * keys are owned here, and while the hub lives drop() is what takes an entry out.
 */
#include "GuestHub.h"

#include "SocketFrames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <map>

namespace Zadizo {

namespace {
// The size is tested first, so the indexing is in range. The fourth part, the secret, is left to
// the caller's lookup.
bool socketPath(const QStringList& path, const char* kind)
{
    return path.size() == 4 && path[0] == QLatin1String("v3") && path[1] == QLatin1String(kind) &&
           path[2] == QLatin1String("socket");
}
} // namespace

GuestHub::GuestHub(GuestLineup& guests, Lineup& lineup, HostHub& hosts, QJsonArray iceServers,
                   QObject* parent)
    : QObject(parent), m_guests(guests), m_lineup(lineup), m_hosts(hosts),
      m_iceFrame(SocketFrames::ice(iceServers))
{
    // Must stay ahead of the first attach(): run later, it would mark phones that do hold a socket
    // as gone.
    m_guests.forgetConnections();
    connect(&m_hosts, &HostHub::lineupChanged, this, &GuestHub::changed);
    // changed() only notes the host and queues a flush, so m_sockets is not altered under this
    // loop, and a host with several guests still gets one entry.
    connect(&m_hosts, &HostHub::everythingChanged, this, [this] {
        for (const Guest& g : std::as_const(m_sockets))
            changed(g.hostId);
    });
}

GuestHub::~GuestHub()
{
    for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it) {
        if (it->kind == Kind::Presenter)
            m_hosts.removePresenter(it->id);
        // Cut off before abort(), whose disconnected signal would otherwise run drop() and erase
        // from the hash being walked.
        it.key()->disconnect(this);
        it.key()->abort();
        delete it.key();
    }
}

// Reserves nothing, so attach() has to look the secret up again.
bool GuestHub::accepts(const QStringList& path)
{
    if (socketPath(path, "presenter"))
        return m_guests.presenterByLink(path[3]).has_value();
    if (socketPath(path, "remote"))
        return m_guests.remoteByToken(path[3]).has_value();
    return false;
}

void GuestHub::attach(std::unique_ptr<QWebSocket> owned, const QStringList& path)
{
    Guest guest;
    std::optional<GuestLineup::Seat> seat;
    if (socketPath(path, "presenter")) {
        guest.kind = Kind::Presenter;
        seat = m_guests.presenterByLink(path[3]);
    } else if (socketPath(path, "remote")) {
        guest.kind = Kind::Phone;
        seat = m_guests.remoteByToken(path[3]);
    }
    if (!seat) {
        // Removed between the upgrade and now.
        owned->close(QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }
    guest.id = seat->id;
    guest.hostId = seat->hostId;
    guest.eventId = seat->eventId;

    // From here the socket belongs to m_sockets, and is deleted by drop() or the destructor.
    QWebSocket* socket = owned.release();
    SocketFrames::adopt(socket);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onText(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    // A reference into the hash, good only until an entry is inserted or erased.
    Guest& stored = *m_sockets.insert(socket, guest);

    bool lineupChanged = false;
    if (guest.kind == Kind::Presenter) {
        socket->sendTextMessage(m_iceFrame);
        registerSink(guest.id, socket);
        lineupChanged = m_lineup.markJoined(guest.hostId, guest.id);
    } else {
        lineupChanged = m_lineup.setPhoneConnected(guest.hostId, guest.id, true);
    }
    // Read after the join or connection is recorded, so the first state is built from the lineup
    // as it stands after that.
    GuestLineup::Views views = m_guests.views(guest.hostId);
    update(socket, stored, views);
    if (lineupChanged)
        m_hosts.publish(guest.hostId);
}

// The sink captures a bare pointer, so it has to be gone from the host hub before the socket is
// deleted.
void GuestHub::registerSink(const QString& presenterId, QWebSocket* socket)
{
    m_hosts.addPresenter(presenterId, [socket](const QString& text) { socket->sendTextMessage(text); });
}

// Reached from the socket's own signal and from update(); a second call for the same socket finds
// no entry and does nothing.
void GuestHub::drop(QWebSocket* socket)
{
    const auto it = m_sockets.find(socket);
    if (it == m_sockets.end())
        return;
    // Copied, because the erase destroys the entry while its ids are still needed below.
    const Guest gone = *it;
    m_sockets.erase(it);
    socket->disconnect(this);
    // Deferred, since this may be running inside a signal of the very socket.
    socket->deleteLater();

    // Another page of the same guest, if any, takes over.
    QWebSocket* other = nullptr;
    for (auto o = m_sockets.cbegin(); o != m_sockets.cend() && !other; ++o)
        if (o->kind == gone.kind && o->id == gone.id)
            other = o.key();
    // Only a guest's last page counts as a loss. With two pages open, closing one hands the sink
    // to the other and leaves the lineup alone; closing the second removes the sink and reports
    // the screen lost.
    if (gone.kind == Kind::Presenter) {
        if (other) {
            registerSink(gone.id, other);
        } else {
            m_hosts.removePresenter(gone.id);
            if (m_lineup.loseScreen(gone.hostId, gone.id))
                m_hosts.publish(gone.hostId);
        }
    } else if (!other && m_lineup.setPhoneConnected(gone.hostId, gone.id, false)) {
        m_hosts.publish(gone.hostId);
    }
}

void GuestHub::changed(qint64 hostId)
{
    // Three changes for one host in the same turn leave one id in the set and one queued flush.
    m_dirty.insert(hostId);
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &GuestHub::flush);
    }
}

void GuestHub::flush()
{
    // Flag and set are reset before anything is sent, so a change raised while sending queues a
    // flush of its own.
    m_flushQueued = false;
    const QSet<qint64> dirty = std::exchange(m_dirty, {});
    // Each host's lineup is read once per turn for all of its guests.
    std::map<qint64, GuestLineup::Views> views;
    // A copy of the keys, because update() can drop a socket and erase its entry; each one is
    // looked up again before use.
    const QList<QWebSocket*> sockets = m_sockets.keys();
    for (QWebSocket* s : sockets) {
        const auto it = m_sockets.find(s);
        if (it == m_sockets.end() || !dirty.contains(it->hostId))
            continue;
        auto v = views.find(it->hostId);
        if (v == views.end())
            v = views.emplace(it->hostId, m_guests.views(it->hostId)).first;
        update(s, *it, v->second);
    }
}

void GuestHub::update(QWebSocket* socket, Guest& guest, GuestLineup::Views& views)
{
    const std::optional<QJsonObject> state =
        guest.kind == Kind::Presenter ? views.presenter(guest.id) : views.remote(guest.id);
    if (!state) {
        // Left the lineup: the page hears it once and loses its socket, and with it any say. A phone's
        // pairing also ends with the evening, which its page tells apart from being removed.
        socket->sendTextMessage(
            guest.kind == Kind::Presenter        ? QStringLiteral("{\"type\":\"presenter.removed\"}")
            : m_guests.eventEnded(guest.eventId) ? QStringLiteral("{\"type\":\"remote.ended\"}")
                                                 : QStringLiteral("{\"type\":\"remote.removed\"}"));
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        // Dropped at once instead of on disconnect, so frames still arriving from the closing
        // socket are ignored. The guest reference is dead after this call.
        drop(socket);
        return;
    }
    const QString text = SocketFrames::text(*state);
    // A guest whose view reads the same as last time is sent nothing.
    if (text == guest.lastState)
        return;
    guest.lastState = text;
    socket->sendTextMessage(text);
}

void GuestHub::onText(QWebSocket* socket, const QString& text)
{
    const auto it = m_sockets.constFind(socket);
    if (it == m_sockets.constEnd() || it->kind != Kind::Presenter)
        return;
    // A copy, so the ids stay good even if a call below leads to the entry being erased.
    const Guest guest = *it;
    // Text that is not a JSON object gives an empty frame, whose type matches nothing below.
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(QLatin1String("type")).toString();
    if (type == QLatin1String("offer") || type == QLatin1String("candidate")) {
        // Passed on as written, but only for the presenter this socket belongs to, while in a running event.
        if (frame.value(QLatin1String("presenterId")).toString() != guest.id)
            return;
        if (m_lineup.presenterInCurrentEvent(guest.hostId, guest.id))
            m_hosts.relayToHost(guest.hostId, text);
        return;
    }
    bool lineupChanged = false;
    // The presenter is the one tied to the socket, whatever the frame names. A missing or
    // non-boolean "ready" reads as false.
    if (type == QLatin1String("ready"))
        lineupChanged =
            m_lineup.markReady(guest.hostId, guest.id, frame.value(QLatin1String("ready")).toBool());
    else if (type == QLatin1String("screen"))
        lineupChanged =
            m_lineup.reportScreen(guest.hostId, guest.id, frame.value(QLatin1String("state")).toString());
    if (lineupChanged)
        m_hosts.publish(guest.hostId);
}

} // namespace Zadizo
