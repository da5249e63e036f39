#pragma once

#include "GuestLineup.h"
#include "HostHub.h"
#include "JsonReply.h"
#include "Lineup.h"

#include <QByteArray>
#include <QHttpServerRequest>
#include <QStringList>

#include <optional>

namespace Zadizo {

// The pages and calls of people without an account: the audience's join page, the presenter's page, and
// the phone's pairing page with its controls.
class GuestRoutes
{
public:
    GuestRoutes(Lineup& lineup, GuestLineup& guests, HostHub& hosts, Clock& clock)
        : m_lineup(lineup), m_guests(guests), m_hosts(hosts), m_clock(clock)
    {
    }

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Answers when the request is one of ours; a page comes back in `html`, with its headers.
    std::optional<JsonReply> route(const QHttpServerRequest& request, const QStringList& path,
                                   Headers* headers, QByteArray* html);

private:
    JsonReply phoneControl(const QHttpServerRequest& request, const QString& action);

    qint64 now() const { return m_clock.wallNow().toMSecsSinceEpoch(); }

    Lineup& m_lineup;
    GuestLineup& m_guests;
    HostHub& m_hosts;
    Clock& m_clock;
};

} // namespace Zadizo
