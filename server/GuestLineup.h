#pragma once

#include "Database.h"
#include "JsonReply.h"
#include "Lineup.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace Zadizo {

// The lineup as the people without an account see and change it: who asked to present, the presenters on
// their own page, and the phone that holds the controls. Every secret arrives in clear and is looked up by
// its digest.
class GuestLineup
{
public:
    GuestLineup(Database& db, Lineup& lineup) : m_db(db), m_lineup(lineup) {}

    struct Seat
    {
        QString id;
        qint64 hostId = 0;
        QString eventId;
    };

    // The event behind a join code, as the join page names it; 410 once it has ended, 404 for no event.
    JsonReply joinInfo(const QString& joinCode);
    // Where a request stands, with the presenter's link once admitted; 410 once the event has ended.
    JsonReply requestState(const QString& requestToken);

    std::optional<Seat> presenterByLink(const QString& linkToken);
    std::optional<Seat> remoteByToken(const QString& remoteToken);
    // At start no phone has a socket yet, whatever the last run left behind.
    void forgetConnections();
    // The first presenter waiting in line, or empty.
    QString nextPresenter(qint64 hostId);
    // The presenter on stage in the host's running event, or empty.
    QString livePresenter(qint64 hostId);
    bool eventEnded(const QString& eventId);

    // What the guests of one host see now, read from the running lineup once per change. Every view says
    // whether the event is interrupted (the host has no stage): the pages then ask their guests to hang
    // tight.
    class Views
    {
    public:
        // The presenter's place as their page shows it; empty when the presenter left the lineup.
        std::optional<QJsonObject> presenter(const QString& presenterId);
        // What the phone shows; empty when the phone was removed.
        std::optional<QJsonObject> remote(const QString& remoteId);

    private:
        friend class GuestLineup;
        Views(GuestLineup& guests, std::shared_ptr<LineupState> state)
            : m_guests(&guests), m_state(std::move(state))
        {
        }
        GuestLineup* m_guests;
        std::shared_ptr<LineupState> m_state;
        // How many wait ahead of each queued presenter, counted on first use.
        QHash<QString, int> m_ahead;
    };
    Views views(qint64 hostId) { return Views(*this, m_lineup.shared(hostId)); }

private:
    // A presenter of an event that is not running (their page stays open after the evening).
    std::optional<QJsonObject> storedPresenter(const QString& presenterId);

    Database& m_db;
    Lineup& m_lineup;
};

} // namespace Zadizo
