#pragma once

#include "Database.h"

#include <QList>
#include <QString>

#include <optional>

namespace Zadizo {

// Which host sockets are open, on every instance sharing the database, and since when each host has had no
// socket, no stage or no power. Kept in the database so that the rules read the same facts everywhere and
// after a restart; an instance renews its own rows, and rows nobody renewed (an instance that died) lapse.
class HostPresence
{
public:
    HostPresence(Database& db, QString instance) : m_db(db), m_instance(std::move(instance)) {}

    static constexpr qint64 kRenewMs = 20 * 1000;
    static constexpr qint64 kLapseMs = 60 * 1000;

    // A host socket of this instance opened or closed; opened() answers the row's id, empty on failure.
    QString opened(qint64 hostId, qint64 sessionId, qint64 now);
    void closed(const QString& connectionId);
    // A heartbeat: the stage, and power and lid when the computer sent its word.
    void beat(qint64 hostId, bool stage, std::optional<bool> onPower, std::optional<bool> lidClosed,
              qint64 now);
    // Keeps this instance's rows alive and drops those that lapsed (all but this instance's when `alone`);
    // answers the hosts that lost rows.
    QList<qint64> renew(qint64 now, bool alone = false);
    // Brings the host's since-times up to date with its sockets and last heartbeat; answers whether the host
    // has a stage: a socket open, and no heartbeat since saying otherwise.
    bool reconcile(qint64 hostId, qint64 now);
    // Drops every row of this instance, for writing them again.
    void forgetInstance();
    // This instance's sockets whose session was revoked meanwhile.
    QStringList revoked();

private:
    Database& m_db;
    QString m_instance;
};

} // namespace Zadizo
