#pragma once

#include "Core/Clock.h"
#include "Services/LineupConnection.h"

#include <QUrl>

#include <chrono>
#include <memory>

namespace Zadizo {

// Opens the host socket beside the API base URL.
struct LineupSocketService
{
    QUrl baseURL;
    // Qt's socket has no limit of its own on the opening handshake.
    std::chrono::milliseconds openTimeout{60000};
    Clock* clock = &Clock::system();

    // Returns at once; the socket opens in the background, and a failure to open ends its frame streams.
    // Stops the process when the base URL cannot be made into a socket address.
    std::shared_ptr<LineupConnection> connect(const QString& bearer) const;

    // "wss" for "https", "ws" for anything else, with "/v3/host/socket" after the base URL's own path.
    static QUrl socketURL(const QUrl& baseURL);
};

} // namespace Zadizo
