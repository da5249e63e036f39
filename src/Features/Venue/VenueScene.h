#pragma once

#include "Features/Venue/VenueStreamModel.h"
#include "Services/LineupSnapshot.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace Zadizo {

class LineupModel;
class MyScreenCapture;

// What the venue screen shows: the curtain, the holding screen of a running event, or a live picture.
class VenueScene
{
public:
    // Whose picture a live scene shows.
    enum class Feed { capture, stream };

    // The join block's values; the address is kept but never shown on the venue screen.
    struct Join
    {
        QString code;
        QString url;
        friend bool operator==(const Join&, const Join&) = default;
    };

    struct Holding
    {
        QString name;
        std::optional<Join> join;
        // The presenter whose cut picture is awaited back.
        std::optional<QString> reconnecting;
        std::optional<QString> sponsor;
        friend bool operator==(const Holding&, const Holding&) = default;
    };

    struct LivePicture
    {
        Feed feed;
        QString name;
        // The picture is frozen under the lost mark.
        bool lost = false;
        friend bool operator==(const LivePicture&, const LivePicture&) = default;
    };

    struct Curtain
    {
        friend bool operator==(Curtain, Curtain) = default;
    };

    using Case = std::variant<Holding, LivePicture, Curtain>;

    VenueScene() = default;
    VenueScene(Case value) : m_value(std::move(value)) {}

    static VenueScene holding(QString name, std::optional<Join> join = std::nullopt,
                              std::optional<QString> reconnecting = std::nullopt,
                              std::optional<QString> sponsor = std::nullopt)
    {
        return Case(Holding{std::move(name), std::move(join), std::move(reconnecting), std::move(sponsor)});
    }
    static VenueScene feed(Feed feed, QString name, bool lost)
    {
        return Case(LivePicture{feed, std::move(name), lost});
    }
    static VenueScene curtain() { return Case(Curtain{}); }

    // What the scene is decided from, as the session, the capture and the stream hold it.
    struct Sources
    {
        const std::optional<EventWire>& event;
        bool youOnStage = false;
        const QList<LineupSnapshot::Presenter>& presenters;
        const std::optional<LineupSnapshot::LivePitch>& livePitch;
        bool captureActive = false;
        VenueStreamModel::Feed feed = VenueStreamModel::Feed::off;
    };
    static VenueScene of(const Sources& sources);
    // The scene now. Every source is read under tracking on every call, whatever decides the outcome, so a
    // reader is told of a change in any of them.
    static VenueScene current(const LineupModel& lineup, const VenueStreamModel& stream,
                              const MyScreenCapture& capture);

    const Case& value() const { return m_value; }
    const Holding* asHolding() const { return std::get_if<Holding>(&m_value); }
    const LivePicture* asLivePicture() const { return std::get_if<LivePicture>(&m_value); }
    bool isCurtain() const { return std::holds_alternative<Curtain>(m_value); }

    friend bool operator==(const VenueScene&, const VenueScene&) = default;

private:
    Case m_value = Curtain{};
};

} // namespace Zadizo
