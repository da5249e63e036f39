#pragma once

// Stand-ins for the service client's records until its branch lands.

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace Zadizo {

struct EventWire
{
    enum class Status { Draft, Live, Interrupted, Ended };
    QString id;
    QString name;
    Status status = Status::Draft;
    bool audienceJoining = false;
    QString joinCode;
    QString joinUrl;
    std::optional<QString> launchedAt;
    std::optional<QString> endedAt;
    std::optional<QString> endsBy;
    std::optional<QString> capAt;
    std::optional<QString> sponsor;
    friend bool operator==(const EventWire&, const EventWire&) = default;
};

struct LineupSnapshot
{
    struct Presenter
    {
        enum class Status { Invited, Joined, Ready, Presenting, Done };
        QString id;
        std::optional<QString> email;
        std::optional<QString> name;
        Status status = Status::Invited;
        QString link;
        friend bool operator==(const Presenter&, const Presenter&) = default;
    };
    struct Request
    {
        QString id;
        QString name;
        QString requestedAt;
        std::optional<bool> askedAgain;
        friend bool operator==(const Request&, const Request&) = default;
    };
    struct LivePitch
    {
        enum class Screen { Own, Connected, Lost };
        enum class Leg { None, Up, Ended, Lost };
        QString presenterId;
        QString startedAt;
        Screen screen = Screen::Own;
        Leg leg = Leg::None;
        friend bool operator==(const LivePitch&, const LivePitch&) = default;
    };
    struct Remote
    {
        enum class Status { Asked, Approved };
        QString id;
        QString label;
        QString code;
        Status status = Status::Asked;
        bool connected = false;
        friend bool operator==(const Remote&, const Remote&) = default;
    };

    std::optional<EventWire> event;
    QList<Presenter> presenters;
    QList<Request> requests;
    QList<Request> dismissed;
    QList<Remote> remotes;
    std::optional<LivePitch> live;
    friend bool operator==(const LineupSnapshot&, const LineupSnapshot&) = default;
};

struct HostFrame
{
    struct Signal
    {
        QString text;
    };
    struct ShowJoin
    {
    };
    std::variant<LineupSnapshot, Signal, ShowJoin> value;
};

struct MacWord
{
    bool onPower = false;
    bool lidClosed = false;
    friend bool operator==(const MacWord&, const MacWord&) = default;
};

enum class InviteRefusal { AlreadyInLineup, OwnAddress };

struct RemoteInvite
{
    QString id;
    QString url;
    QString expiresAt;
    friend bool operator==(const RemoteInvite&, const RemoteInvite&) = default;
};

} // namespace Zadizo
