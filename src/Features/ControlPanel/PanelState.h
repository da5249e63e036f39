#pragma once

#include "Core/Displays.h"
#include "Features/Auth/AuthModel.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Venue/VenueModel.h"
#include "Features/Venue/VenueScene.h"
#include "Features/Venue/VenueStreamModel.h"
#include "Services/EventWire.h"
#include "Services/LineupSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace Zadizo {

// The panel's view of an event.
struct EventState
{
    enum class Status { live, interrupted, ended };

    QString id;
    QString name;
    Status status = Status::ended;
    QString joinCode;
    QString joinUrl;
    bool audienceJoining = false;

    friend bool operator==(const EventState&, const EventState&) = default;
};

// Who is on stage: a presenter, or the host with their own screen.
class ActState
{
public:
    // The presenter's screen as the panel shows it.
    enum class Leg { up, none, lost, ended };

    struct Presenter
    {
        QString id;
        QDateTime startedAt;
        Leg leg = Leg::none;
        friend bool operator==(const Presenter&, const Presenter&) = default;
    };
    struct You
    {
        // What is shared; absent until the capture runs.
        std::optional<QString> sharing;
        QDateTime startedAt;
        friend bool operator==(const You&, const You&) = default;
    };
    using Case = std::variant<Presenter, You>;

    ActState(Case value) : m_value(std::move(value)) {}
    static ActState presenter(QString id, QDateTime startedAt, Leg leg)
    {
        return Case(Presenter{std::move(id), std::move(startedAt), leg});
    }
    static ActState you(std::optional<QString> sharing, QDateTime startedAt)
    {
        return Case(You{std::move(sharing), std::move(startedAt)});
    }

    const Case& value() const { return m_value; }
    const Presenter* asPresenter() const { return std::get_if<Presenter>(&m_value); }
    const You* asYou() const { return std::get_if<You>(&m_value); }

    friend bool operator==(const ActState&, const ActState&) = default;

private:
    Case m_value;
};

// One person of the pool: a lineup presenter, or an open or dismissed request to present.
struct Presenter
{
    // Requests first, then the lineup's statuses in the service's order.
    enum class Status { requested, dismissed, invited, joined, ready, presenting, done };

    QString id;
    std::optional<QString> name;
    std::optional<QString> email;
    Status status = Status::invited;
    std::optional<QString> link;
    bool askedAgain = false;

    // The letters of the avatar: the first character of each of the first two words of the name; without a
    // name, the e-mail's first character upper-cased; without either, "?".
    QString initials() const;
    // The name shown for the presenter: the name, else the e-mail, else "?".
    QString label() const;

    friend bool operator==(const Presenter&, const Presenter&) = default;
};

struct PreparedEvent
{
    QString id;
    QString name;
    QString when;

    friend bool operator==(const PreparedEvent&, const PreparedEvent&) = default;
};

// A phone that asks for or holds the controls.
struct RemotePhone
{
    QString id;
    QString label;
    QString code;
    bool connected = false;

    friend bool operator==(const RemotePhone&, const RemotePhone&) = default;
};

struct VenueScreen
{
    DisplayID id = 0;
    QString name;

    friend bool operator==(const VenueScreen&, const VenueScreen&) = default;
};

// Which external displays are listed and which one carries the venue.
class VenueState
{
public:
    // Displays are listed but none carries the venue; the first listed.
    struct Detected
    {
        VenueScreen screen;
        friend bool operator==(const Detected&, const Detected&) = default;
    };
    // The venue's display is the only one listed.
    struct Connected
    {
        VenueScreen screen;
        friend bool operator==(const Connected&, const Connected&) = default;
    };
    // The venue's display is one of several listed.
    struct Several
    {
        QList<VenueScreen> screens;
        VenueScreen connected;
        friend bool operator==(const Several&, const Several&) = default;
    };
    struct None
    {
        friend bool operator==(None, None) = default;
    };
    using Case = std::variant<Detected, Connected, Several, None>;

    VenueState() = default;
    VenueState(Case value) : m_value(std::move(value)) {}
    // venue: the display that carries the venue, if any; one the list lacks counts as none.
    VenueState(const QList<VenueScreen>& screens, std::optional<DisplayID> venue);

    const Case& value() const { return m_value; }
    // A venue screen counts as connected only while it carries the venue: connected or several.
    bool isConnected() const;

    friend bool operator==(const VenueState&, const VenueState&) = default;

private:
    Case m_value = None{};
};

// What the panel is derived from, as the models hold it at one moment.
struct PanelSources
{
    QList<VenueModel::ExternalDisplay> externals;
    std::optional<DisplayID> venueDisplay;
    std::optional<EventWire> event;
    bool youOnStage = false;
    std::optional<LineupSnapshot::LivePitch> livePitch;
    QList<LineupSnapshot::Presenter> presenters;
    QList<LineupSnapshot::Request> requests;
    QList<LineupSnapshot::Request> dismissed;
    QList<EventWire> events;
    QList<LineupSnapshot::Remote> remotes;
    bool captureActive = false;
    VenueStreamModel::Feed feed = VenueStreamModel::Feed::off;
    AuthModel::State auth = AuthModel::SignedOut{};
    HandoverModel::Step handover = HandoverModel::Closed{};
    // When the host last brought up their own screen.
    std::optional<QDateTime> youStartedAt;
};

// Everything the panel shows, made afresh from its sources on every read.
struct PanelState
{
    VenueState venue;
    std::optional<EventState> event;
    std::optional<ActState> act;
    VenueScene scene;
    // The lineup, then the open requests, then the dismissed ones.
    QList<Presenter> presenters;
    QList<PreparedEvent> drafts;
    // The first ended event of the service's list.
    std::optional<EventState> lastEnded;
    // The host's first name.
    std::optional<QString> hostName;
    HandoverModel::Step handover = HandoverModel::Closed{};
    // The first phone that asks for the controls.
    std::optional<RemotePhone> asking;
    // The phones that hold the controls.
    QList<RemotePhone> phones;
    std::optional<QDateTime> endsBy;
    std::optional<QDateTime> capAt;

    // now: the wall time that stands in for a start the service did not give readably.
    static PanelState derive(const PanelSources& sources, const QDateTime& now);
    // The first word of the signed-in host's name.
    static std::optional<QString> hostFirstName(const AuthModel::State& auth);

    bool handingOver() const;
    // Something can be launched again: a prepared event or the one that ended last.
    bool offers() const;
    // The name of a new event launched with no name typed, and the launch field's placeholder.
    QString defaultEventName() const;
    QList<Presenter> queue() const;
    QList<Presenter> presented() const;
    QList<Presenter> requests() const;
    QList<Presenter> dismissed() const;
    std::optional<Presenter> presenter(const QString& id) const;
    // The avatar colour of a person: where they first stand in presenters, 0 when absent or not found.
    qsizetype avatarIndex(const std::optional<Presenter>& person) const;
};

size_t qHash(const EventState& event, size_t seed = 0);
size_t qHash(const ActState& act, size_t seed = 0);
size_t qHash(const Presenter& presenter, size_t seed = 0);
size_t qHash(const PreparedEvent& event, size_t seed = 0);
size_t qHash(const RemotePhone& phone, size_t seed = 0);
size_t qHash(const VenueScreen& screen, size_t seed = 0);
size_t qHash(const VenueState& venue, size_t seed = 0);

} // namespace Zadizo
