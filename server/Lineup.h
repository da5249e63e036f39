#pragma once

#include "Database.h"
#include "HostAccounts.h"
#include "HostPresence.h"
#include "JsonReply.h"
#include "LineupState.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Zadizo {

// Every event, presenter, request and phone remote of every host, and the rules by which host commands change
// them. Each command works on the caller's current event only; ids from another host's event read as unknown.
// A running event's lineup is held in memory and written through to the database; a command checks first that
// no other writer (another instance, the command line) changed it since, and reads it again if one did.
class Lineup
{
public:
    Lineup(Database& db, QUrl publicUrl, HostPresence* presence = nullptr)
        : m_db(db), m_publicUrl(std::move(publicUrl)), m_presence(presence)
    {
    }

    static constexpr qint64 kEventLengthMs = 3 * 3600 * 1000;
    static constexpr qint64 kEventCapMs = 12 * 3600 * 1000;
    static constexpr qint64 kRemoteInviteMs = 10 * 60 * 1000;
    static constexpr int kNameMax = 120;

    // The host socket's frame of the host's current lineup: the same text until the lineup changes, and a key
    // that differs whenever the text does.
    struct Frame
    {
        QString text;
        QString key;
    };
    Frame frame(qint64 hostId);
    // The host's running event as held in memory; null without one.
    LineupState* state(qint64 hostId) { return shared(hostId).get(); }
    // The same, kept alive for a reader that may outlast the next change.
    std::shared_ptr<LineupState> shared(qint64 hostId);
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
    // A dismissed request goes back to the host, marked as asked again.
    JsonReply askAgain(const QString& requestToken, qint64 now, qint64* hostId);
    // A phone redeems a pairing invitation and then asks for the controls.
    JsonReply claimRemote(const QString& inviteToken, const QString& label, qint64 now, qint64* hostId);
    // The host of an approved phone remote, or 0.
    qint64 hostOfApprovedRemote(const QString& remoteToken);

    // What the guests' pages report; each answers whether the host's lineup changed.
    bool markJoined(qint64 hostId, const QString& presenterId);
    bool markReady(qint64 hostId, const QString& presenterId, bool ready);
    // "connected", "lost" or "ended" from the presenter's side of the call; only the live act changes.
    bool reportScreen(qint64 hostId, const QString& presenterId, const QString& state);
    // The presenter's page went away while their screen was up: the stage has lost it.
    bool loseScreen(qint64 hostId, const QString& presenterId);
    bool setPhoneConnected(qint64 hostId, const QString& remoteId, bool connected);

    // The running event is live while the host has a stage and interrupted while not; answers whether it
    // moved.
    bool followStage(qint64 hostId, qint64 now);
    // Ends every running event that its rules end now, and reads again every lineup that another writer
    // changed; answers the hosts whose lineup changed.
    QList<qint64> review(qint64 now);
    // Another writer changed the host's lineup: the copy in memory is read again on its next use.
    void forget(qint64 hostId) { m_states.remove(hostId); }
    void forgetAll() { m_states.clear(); }

    // The presenter's own page for their link token.
    QString presenterLink(const QString& token) const;
    // Whether the presenter belongs to the host's current event.
    bool presenterInCurrentEvent(qint64 hostId, const QString& presenterId);

private:
    class Command;
    QString link(const QString& prefix, const QString& token) const;
    QString linkBase() const { return m_publicUrl.toString(); }
    JsonReply launchIn(Command& c, qint64 hostId, const QString& eventId, qint64 now);
    void finishLive(Command& c, LineupState& s);
    void touchPresenter(LineupState& s, LineupState::Presenter& p);
    qint64 nextPosition(const LineupState& s) const;
    bool hasStage(qint64 hostId, qint64 now);

    Database& m_db;
    QUrl m_publicUrl;
    HostPresence* m_presence;
    QHash<qint64, std::shared_ptr<LineupState>> m_states;
};

} // namespace Zadizo
