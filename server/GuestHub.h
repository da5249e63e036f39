#pragma once

#include "GuestLineup.h"
#include "HostHub.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QWebSocket>

#include <memory>

namespace Zadizo {

// The sockets of presenters' pages and of phones. Each gets its own view of the lineup after every change;
// a presenter's call signalling goes to the host's sockets unchanged, stamped with no more than the check
// that it names the presenter who sent it.
class GuestHub : public QObject
{
    Q_OBJECT
public:
    GuestHub(GuestLineup& guests, Lineup& lineup, HostHub& hosts, QJsonArray iceServers,
             QObject* parent = nullptr);
    ~GuestHub() override;

    // Whether an upgrade on this path names someone who may hold a socket.
    bool accepts(const QStringList& path);
    void attach(std::unique_ptr<QWebSocket> socket, const QStringList& path);

private:
    enum class Kind { Presenter, Phone };
    struct Guest
    {
        Kind kind = Kind::Presenter;
        QString id;
        qint64 hostId = 0;
        QString eventId;
        QString lastState;
    };

    void onText(QWebSocket* socket, const QString& text);
    void changed(qint64 hostId);
    void flush();
    // Sends the guest's current view; closes the socket when they have left the lineup.
    void update(QWebSocket* socket, Guest& guest, GuestLineup::Views& views);
    void drop(QWebSocket* socket);
    void registerSink(const QString& presenterId, QWebSocket* socket);

    GuestLineup& m_guests;
    Lineup& m_lineup;
    HostHub& m_hosts;
    QString m_iceFrame;
    QHash<QWebSocket*, Guest> m_sockets;
    QSet<qint64> m_dirty;
    bool m_flushQueued = false;
};

} // namespace Zadizo
