/*
 * Answers the guests' plain HTTP requests: the browser pages, and the JSON calls under v3. route()
 * matches method and path, and returns nothing for a request it does not handle. Reads go through
 * GuestLineup, changes through Lineup, and a change that succeeded is then published to the host.
 * The phone's buttons share phoneControl(), which checks the bearer token before it looks at the
 * action.
 */
#include "GuestRoutes.h"

#include "GuestPages.h"
#include "Secrets.h"
#include "Sessions.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Zadizo {

namespace {
using Method = QHttpServerRequest::Method;
} // namespace

std::optional<JsonReply> GuestRoutes::route(const QHttpServerRequest& request, const QStringList& path,
                                            Headers* headers, QByteArray* html)
{
    const Method method = request.method();
    // False for a path too short to have part i, so it can be asked without a size test.
    const auto at = [&](int i, const char* s) { return path.size() > i && path[i] == QLatin1String(s); };

    // The secret in the second part is not checked here; the page is served for any non-empty one.
    if (method == Method::Get && path.size() == 2 && !path[1].isEmpty()) {
        if (at(0, "j"))
            *html = GuestPages::join();
        else if (at(0, "p"))
            *html = GuestPages::presenter();
        else if (at(0, "r"))
            *html = GuestPages::remote();
        // Non-empty text is the sign that a page matched, so the caller has to pass in an empty
        // array.
        if (!html->isEmpty()) {
            // Made anew for each response. The same value has to go into the page and its policy
            // header, or the browser refuses to run the script. The replacement works on the
            // caller's copy and leaves the cached page as it is.
            const QByteArray nonce = Secrets::token().toLatin1();
            html->replace("@NONCE@", nonce);
            *headers << GuestPages::headers(nonce);
            return JsonReply::ok({}, false);
        }
    }
    if (!at(0, "v3"))
        return std::nullopt;
    if (method == Method::Get && path.size() == 3 && at(1, "join"))
        return m_guests.joinInfo(path[2]);
    if (method == Method::Get && path.size() == 3 && at(1, "requests"))
        return m_guests.requestState(path[2]);
    if (method == Method::Post && path.size() == 4 && at(1, "requests") && at(3, "ask-again")) {
        qint64 hostId = 0;
        const JsonReply r = m_lineup.askAgain(path[2], now(), &hostId);
        // hostId is filled in by askAgain(), and used only when the call succeeded and changed
        // something.
        if (r.changed && r.status == 200)
            m_hosts.publish(hostId);
        return r;
    }
    // What a page whose socket will not open asks, to tell a refused secret from a service out of reach.
    if (method == Method::Get && path.size() == 3 && at(1, "presenter")) {
        const std::optional<GuestLineup::Seat> seat = m_guests.presenterByLink(path[2]);
        // The same view the socket would send, so the page can show it without one. A valid link
        // whose presenter has no view gets the 404 as well.
        const std::optional<QJsonObject> state =
            seat ? m_guests.views(seat->hostId).presenter(seat->id) : std::nullopt;
        return state ? JsonReply::ok(*state, false)
                     : JsonReply::error(404, QStringLiteral("unknown_presenter"));
    }
    if (method == Method::Get && path.size() == 3 && at(1, "remote") && at(2, "state")) {
        const std::optional<GuestLineup::Seat> seat =
            m_guests.remoteByToken(Sessions::bearer(request.value("authorization")));
        const std::optional<QJsonObject> state =
            seat ? m_guests.views(seat->hostId).remote(seat->id) : std::nullopt;
        return state ? JsonReply::ok(*state, false) : JsonReply::error(401, QStringLiteral("unauthorized"));
    }
    // Only these four actions are let through; phoneControl() relies on it and treats whatever is
    // not next, end or show-join as extend.
    if (method == Method::Post && path.size() == 3 && at(1, "remote") &&
        (at(2, "next") || at(2, "end") || at(2, "extend") || at(2, "show-join")))
        return phoneControl(request, path[2]);
    return std::nullopt;
}

JsonReply GuestRoutes::phoneControl(const QHttpServerRequest& request, const QString& action)
{
    // Checked on every press, so a phone the host removed is refused at once.
    const qint64 hostId = m_lineup.hostOfApprovedRemote(Sessions::bearer(request.value("authorization")));
    if (hostId == 0)
        return JsonReply::error(401, QStringLiteral("unauthorized"));
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    JsonReply r;
    if (action == QLatin1String("next") || action == QLatin1String("end")) {
        // Each names the presenter it acts on, so a second tap of the same button changes nothing more:
        // it neither brings up the one after nor ends the act it has just started.
        const QJsonValue named = body.value(QLatin1String("presenterId"));
        // Also keeps an empty id from matching the empty answer livePresenter() gives when nobody
        // is on stage.
        if (!named.isString() || named.toString().isEmpty())
            return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("presenterId"));
        const QString presenterId = named.toString();
        // With A on stage, "next" for B brings B up, and a second "next" for B finds B live and
        // does nothing. "end" for A ends the act, and a repeat finds A no longer live.
        const bool live = m_guests.livePresenter(hostId) == presenterId;
        if (action == QLatin1String("next"))
            r = live ? JsonReply::ok({}, false) : m_lineup.bringUp(hostId, presenterId, now());
        else
            r = live ? m_lineup.endPitch(hostId) : JsonReply::ok({}, false);
    } else if (action == QLatin1String("show-join")) {
        m_hosts.showJoin(hostId);
        r = JsonReply::ok({}, false);
    } else {
        const QJsonValue minutes = body.value(QLatin1String("minutes"));
        const double m = minutes.toDouble(-1);
        // Only whole numbers within a billion either way pass, which keeps the cast to qint64
        // exact: 15 is accepted, 2.5 and the string "15" are not. Negative values go on to
        // extendEvent(), which decides about them.
        if (!minutes.isDouble() || m != std::floor(m) || std::abs(m) > 1e9)
            return JsonReply::error(400, QStringLiteral("invalid_field"), QStringLiteral("minutes"));
        r = m_lineup.extendEvent(hostId, qint64(m), now());
    }
    if (r.changed && r.status == 200)
        m_hosts.publish(hostId);
    return r;
}

} // namespace Zadizo
