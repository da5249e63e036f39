#pragma once

#include "Core/Clock.h"
#include "Database.h"
#include "HostPresence.h"
#include "Lineup.h"
#include "Sessions.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QWebSocket>

#include <functional>
#include <memory>

namespace Zadizo {

// The open host sockets: pushes each host's lineup to all of that host's sockets after every change, records
// heartbeats and what they say of the host's stage, and passes video-call signalling between the host's venue
// page and the presenters' pages. Nothing reaches or leaves a socket whose session was revoked.
class HostHub : public QObject
{
    Q_OBJECT
public:
    // Where signalling for one presenter goes: the presenter's own connection (their page's socket).
    using PresenterSink = std::function<void(const QString& text)>;

    HostHub(Database& db, Lineup& lineup, Sessions& sessions, HostPresence& presence, Clock& clock,
            QJsonArray iceServers, QObject* parent = nullptr);
    ~HostHub() override;

    // Takes an upgraded socket whose bearer was checked: sends the ICE servers and then the lineup.
    void attach(std::unique_ptr<QWebSocket> socket, const Sessions::Session& session);
    // The host's lineup changed here: every socket of that host, on every instance sharing the database,
    // gets a new snapshot on the next turn.
    void publish(qint64 hostId);
    // Another writer changed the host's lineup: this instance's sockets get it on the next turn.
    void refresh(qint64 hostId);
    void showJoin(qint64 hostId);
    // Once a second: cuts off sockets whose session was revoked, and keeps this instance's sockets counted.
    void tick(qint64 now);

    // Signalling from a presenter's page to the host's venue page, passed on unchanged.
    void relayToHost(qint64 hostId, const QString& text);
    void addPresenter(const QString& presenterId, PresenterSink sink);
    void removePresenter(const QString& presenterId);

Q_SIGNALS:
    // Every change of a host's lineup, whether or not a host socket is open.
    void lineupChanged(qint64 hostId);
    // Changes may have been missed (the database connection was lost): every lineup may differ.
    void everythingChanged();

private:
    struct Connection
    {
        qint64 hostId = 0;
        qint64 sessionId = 0;
        QString presenceId;
        QWebSocket* socket = nullptr;
        // The key of the last lineup frame sent, so that a socket never gets the same lineup twice.
        QString sentKey;
        // The ICE servers go out just before the first call's signalling: a host that nobody presents to makes
        // no web view for it.
        bool iceSent = false;
    };

    qint64 now() const { return m_clock.wallNow().toMSecsSinceEpoch(); }
    void onText(QWebSocket* socket, const QString& text);
    // Every socket of the host gets the lineup on the next turn.
    void changed(qint64 hostId);
    void flush();
    void sendTo(qint64 hostId, const QString& text);
    void sendLineup(Connection& c, const Lineup::Frame& frame);
    // Stops counting the socket as the host's; answers the host, or 0 when it was not counted.
    qint64 release(Connection& c);
    void cutOff(QWebSocket* socket);
    void drop(QWebSocket* socket);
    void followStage(qint64 hostId);

    Database& m_db;
    Lineup& m_lineup;
    Sessions& m_sessions;
    HostPresence& m_presence;
    Clock& m_clock;
    QString m_iceFrame;
    QHash<QWebSocket*, Connection> m_connections;
    QMultiHash<qint64, QWebSocket*> m_byHost;
    QHash<QString, PresenterSink> m_presenters;
    QSet<qint64> m_dirty;
    bool m_flushQueued = false;
    qint64 m_lastRenew = 0;
};

} // namespace Zadizo
