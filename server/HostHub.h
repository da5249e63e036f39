#pragma once

#include "Database.h"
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
// heartbeats, and passes video-call signalling between the host's venue page and the presenters' pages.
class HostHub : public QObject
{
    Q_OBJECT
public:
    // Where signalling for one presenter goes: the presenter's own connection (their page's socket).
    using PresenterSink = std::function<void(const QString& text)>;

    HostHub(Database& db, Lineup& lineup, Sessions& sessions, QJsonArray iceServers,
            QObject* parent = nullptr);
    ~HostHub() override;

    // Takes an upgraded socket whose bearer was checked: sends the ICE servers and then the lineup.
    void attach(std::unique_ptr<QWebSocket> socket, qint64 hostId, const QString& token);
    // The host's lineup changed here: every socket of that host, on every instance sharing the database,
    // gets a new snapshot on the next turn.
    void publish(qint64 hostId);
    void showJoin(qint64 hostId);

    // Signalling from a presenter's page to the host's venue page, passed on unchanged.
    void relayToHost(qint64 hostId, const QString& text);
    void addPresenter(const QString& presenterId, PresenterSink sink);
    void removePresenter(const QString& presenterId);

    int connectionCount() const;

Q_SIGNALS:
    void heartbeatRecorded(qint64 hostId);
    // Every change of a host's lineup, whether or not a host socket is open.
    void lineupChanged(qint64 hostId);

private:
    struct Connection
    {
        qint64 hostId = 0;
        QString token;
        QWebSocket* socket = nullptr;
    };

    // Sends the lineup to this instance's sockets only.
    void refresh(qint64 hostId);
    void onText(QWebSocket* socket, const QString& text);
    void flush();
    void sendTo(qint64 hostId, const QString& text);
    void drop(QWebSocket* socket);

    Database& m_db;
    Lineup& m_lineup;
    Sessions& m_sessions;
    QString m_iceFrame;
    QHash<QWebSocket*, Connection> m_connections;
    QMultiHash<qint64, QWebSocket*> m_byHost;
    QHash<QString, PresenterSink> m_presenters;
    QSet<qint64> m_dirty;
    bool m_flushQueued = false;
};

} // namespace Zadizo
