#pragma once

#include "Database.h"
#include "JsonReply.h"
#include "Lineup.h"

#include <QJsonObject>
#include <QString>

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
    // A dismissed request goes back to the host, marked as asked again.
    JsonReply askAgain(const QString& requestToken, qint64 now, qint64* hostId);

    std::optional<Seat> presenterByLink(const QString& linkToken);
    // The presenter's place as their page shows it; empty when the presenter left the lineup.
    std::optional<QJsonObject> presenterState(const QString& presenterId);
    // Each answers whether the lineup changed.
    bool markJoined(const QString& presenterId);
    bool markReady(const QString& presenterId, bool ready);
    // "connected", "lost" or "ended" from the presenter's side of the call; only the live act changes.
    bool reportScreen(const QString& presenterId, const QString& state);
    // The presenter's page went away while their screen was up: the stage has lost it.
    bool loseScreen(const QString& presenterId);

    std::optional<Seat> remoteByToken(const QString& remoteToken);
    // What the phone shows; empty when the phone was removed.
    std::optional<QJsonObject> remoteState(const QString& remoteId);
    bool setConnected(const QString& remoteId, bool connected);
    // At start no phone has a socket yet, whatever the last run left behind.
    void forgetConnections();
    // The first presenter waiting in line, or empty.
    QString nextPresenter(qint64 hostId);
    // The presenter on stage in the host's running event, or empty.
    QString livePresenter(qint64 hostId);
    bool eventEnded(const QString& eventId);

private:
    Database& m_db;
    Lineup& m_lineup;
};

} // namespace Zadizo
