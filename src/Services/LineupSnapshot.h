#pragma once

#include "Services/EventWire.h"
#include "Services/JsonRead.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Zadizo {

// The whole lineup of the current event at one moment, as one socket frame carries it.
struct LineupSnapshot
{
    struct Presenter
    {
        enum class Status {
            invited,
            joined,
            ready,
            presenting,
            done,
        };
        QString id;
        std::optional<QString> email;
        std::optional<QString> name;
        Status status = Status::invited;
        QString link;

        friend bool operator==(const Presenter&, const Presenter&) = default;
        static std::optional<Presenter> read(JsonCursor& cursor);
    };

    // An audience member's request to present, open or dismissed.
    struct Request
    {
        QString id;
        QString name;
        QString requestedAt;
        std::optional<bool> askedAgain;

        friend bool operator==(const Request&, const Request&) = default;
        static std::optional<Request> read(JsonCursor& cursor);
    };

    // The act on stage now.
    struct LivePitch
    {
        enum class Screen {
            own,
            connected,
            lost,
        };
        enum class Leg {
            none,
            up,
            ended,
            lost,
        };
        QString presenterId;
        QString startedAt;
        Screen screen = Screen::own;
        Leg leg = Leg::none;

        friend bool operator==(const LivePitch&, const LivePitch&) = default;
        static std::optional<LivePitch> read(JsonCursor& cursor);
    };

    // A phone that asks for or holds the remote controls.
    struct Remote
    {
        enum class Status {
            asked,
            approved,
        };
        QString id;
        QString label;
        QString code;
        Status status = Status::asked;
        bool connected = false;

        friend bool operator==(const Remote&, const Remote&) = default;
        static std::optional<Remote> read(JsonCursor& cursor);
    };

    std::optional<EventWire> event;
    QList<Presenter> presenters;
    QList<Request> requests;
    QList<Request> dismissed;
    QList<Remote> remotes;
    std::optional<LivePitch> live;

    friend bool operator==(const LineupSnapshot&, const LineupSnapshot&) = default;

    // From the bytes of a frame, keys matched exactly. A damaged list element is dropped; a damaged event or
    // live act, a list of the wrong kind, no presenters array or bytes that are not one JSON object fail the
    // whole. Other keys of the frame (its "type") are ignored.
    static std::optional<LineupSnapshot> read(QByteArrayView json);

    class Reader;
};

// The same reading, member by member, for a reader that walks the frame's object itself (and takes its type
// on the way): `member` reads the value of a snapshot key, or skips any other; `finish` answers the snapshot
// once the object has been read whole.
class LineupSnapshot::Reader
{
public:
    void member(QByteArrayView key, JsonCursor& cursor);
    std::optional<LineupSnapshot> finish();

private:
    LineupSnapshot m_snapshot;
    JsonRead::Slot m_presenters{}, m_requests{}, m_dismissed{}, m_remotes{};
    bool m_partsReadable = true;
};

size_t qHash(const LineupSnapshot::Presenter& presenter, size_t seed = 0);
size_t qHash(const LineupSnapshot::Request& request, size_t seed = 0);
size_t qHash(const LineupSnapshot::LivePitch& live, size_t seed = 0);
size_t qHash(const LineupSnapshot::Remote& remote, size_t seed = 0);

} // namespace Zadizo
