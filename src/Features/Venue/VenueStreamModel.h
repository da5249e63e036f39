#pragma once

#include "Core/Tracked.h"
#include "VenuePage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Zadizo {

// The venue's receiver page and its bridge: relays the presenters' call signalling between the host socket
// and the page, tells the page who is live, and turns what the page reports into `feed`. Main thread only.
class VenueStreamModel final
{
public:
    // The live presenter's picture as the page reports it.
    enum class Feed {
        off,     // nothing of the live presenter shows (also whenever the live presenter changes)
        playing, // frames of the live presenter are painting
        stalled, // the picture is frozen under the lost mark, within the page's hold
        lost,    // the hold ran out and the picture is cut
    };

    explicit VenueStreamModel(VenuePageFactory makePage);
    ~VenueStreamModel();
    VenueStreamModel(const VenueStreamModel&) = delete;
    VenueStreamModel& operator=(const VenueStreamModel&) = delete;

    Tracked<Feed> feed{Feed::off};
    // Where the page's answers and candidates go, unchanged.
    Tracked<std::function<void(const QString&)>, AlwaysNotify> send;

    // One signalling frame from the host socket, the whole text as it came.
    void handle(const QString& raw);
    // The live presenter's id, or none.
    void setLive(const std::optional<QString>& id);
    // The page, made and loaded on first call.
    VenuePage& view();

    // A script string literal of the text: nothing in the text can end the literal, the script or a line.
    static QString jsLiteral(const QString& text);

private:
    void loaded(bool ok);
    void receive(const QString& text);
    void pageGone();
    void deliver(const QString& raw);
    void sendLive();

    VenuePageFactory m_makePage;
    std::unique_ptr<VenuePage> m_webView;
    bool m_ready = false;
    QStringList m_queued;
    std::optional<QString> m_live;
    // The servers a page loaded again needs before any offer.
    std::optional<QString> m_lastIce;
};

} // namespace Zadizo
