#pragma once

#include "Database.h"
#include "HostAccounts.h"
#include "JsonReply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace Zadizo {

// Every event, presenter, request and phone remote of every host, and the rules by which host commands change
// them. Each command works on the caller's current event only; ids from another host's event read as unknown.
class Lineup
{
public:
    Lineup(Database& db, QUrl publicUrl) : m_db(db), m_publicUrl(std::move(publicUrl)) {}

    static constexpr qint64 kEventLengthMs = 3 * 3600 * 1000;
    static constexpr qint64 kEventCapMs = 12 * 3600 * 1000;
    static constexpr qint64 kRemoteInviteMs = 10 * 60 * 1000;

    // The whole lineup of the host's current event, as the host socket carries it.
    QJsonObject snapshot(qint64 hostId);
    // Every event of the host: the current one, then prepared ones, then ended ones, last ended first.
    QJsonArray events(qint64 hostId);

    JsonReply launchNew(qint64 hostId, const QString& name, bool audienceJoining, qint64 now);
    JsonReply launch(qint64 hostId, const QString& eventId, qint64 now);
    JsonReply endEvent(qint64 hostId, qint64 now);
    JsonReply addPresenter(const Host& host, const QString& email);
    JsonReply movePresenter(qint64 hostId, const QString& id, const std::optional<QString>& before);
    JsonReply requeuePresenter(qint64 hostId, const QString& id);
    JsonReply removePresenter(qint64 hostId, const QString& id);
    JsonReply admitRequest(qint64 hostId, const QString& id);
    JsonReply dismissRequest(qint64 hostId, const QString& id);
    JsonReply bringUp(qint64 hostId, const QString& presenterId, qint64 now);
    JsonReply endPitch(qint64 hostId);
    JsonReply mintRemoteInvite(qint64 hostId, qint64 now);
    JsonReply approveRemote(qint64 hostId, const QString& id, qint64 endsBy, qint64 now);
    JsonReply removeRemote(qint64 hostId, const QString& id);
    JsonReply extendEvent(qint64 hostId, qint64 minutes, qint64 now);

    // Prepares an event for later (from the command line).
    QString addDraft(qint64 hostId, const QString& name, qint64 now);
    // Someone in the audience asks to present; answers with the host whose lineup changed.
    JsonReply askToPresent(const QString& joinCode, const QString& name, qint64 now, qint64* hostId);
    // A phone redeems a pairing invitation and then asks for the controls.
    JsonReply claimRemote(const QString& inviteToken, const QString& label, qint64 now, qint64* hostId);
    // The host of an approved phone remote, or 0.
    qint64 hostOfApprovedRemote(const QString& remoteToken);
    // Ends every running event whose end time has come; answers the hosts concerned.
    QList<qint64> endDueEvents(qint64 now);

    // The presenter's own page for their link token.
    QString presenterLink(const QString& token) const;

    // Whether the presenter belongs to the host's current event.
    bool presenterInCurrentEvent(qint64 hostId, const QString& presenterId);

private:
    QString currentEvent(qint64 hostId);
    QJsonObject eventObject(QSqlQuery& q);
    void finishLive(const QString& eventId);
    qint64 nextPosition(const QString& eventId);
    QString joinUrl(const QString& code) const;
    QString link(const QString& prefix, const QString& token) const;

    Database& m_db;
    QUrl m_publicUrl;
};

} // namespace Zadizo
