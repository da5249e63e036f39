/*
 * Decides what the venue screen shows from the event, the stage, the live pitch, the host's
 * capture and the stream's feed. `current` gathers these from the three models and passes them to
 * `of`, which holds no state and returns at the first rule that settles the scene, so the order of
 * its tests is their priority.
 */
#include "Features/Venue/VenueScene.h"

#include "Features/Lineup/LineupModel.h"
#include "Features/Venue/MyScreenCapture.h"

#include <algorithm>

namespace Zadizo {

VenueScene VenueScene::of(const Sources& in)
{
    using Status = EventWire::Status;
    using Leg = LineupSnapshot::LivePitch::Leg;
    using StreamFeed = VenueStreamModel::Feed;

    if (!in.event || (in.event->status != Status::live && in.event->status != Status::interrupted))
        return curtain();
    const EventWire& event = *in.event;
    const auto join =
        event.audienceJoining ? std::optional(Join{event.joinCode, event.joinUrl}) : std::nullopt;
    const auto holdingScene = [&](std::optional<QString> reconnecting) {
        return holding(event.name, join, std::move(reconnecting), event.sponsor);
    };

    // The host on stage outranks a live pitch: the stream's feed is not looked at here, and
    // without an active capture the holding screen stands in.
    if (in.youOnStage)
        return in.captureActive ? feed(Feed::capture, QStringLiteral("You"), false)
                                : holdingScene(std::nullopt);

    // Stays null when the pitch names a presenter who is not in the list, which ends in the plain
    // holding screen.
    const LineupSnapshot::Presenter* live = nullptr;
    if (in.livePitch) {
        const auto found = std::find_if(in.presenters.begin(), in.presenters.end(),
                                        [&](const auto& p) { return p.id == in.livePitch->presenterId; });
        if (found != in.presenters.end())
            live = &*found;
    }
    if (!live || (in.livePitch->leg != Leg::up && in.livePitch->leg != Leg::lost))
        return holdingScene(std::nullopt);

    // Falls back to the email, then to an empty string; a lost feed passes it on as the presenter
    // being reconnected.
    QString name = live->name.value_or(live->email.value_or(QString()));
    switch (in.feed) {
    case StreamFeed::playing:
        return feed(Feed::stream, std::move(name), false);
    case StreamFeed::stalled:
        return feed(Feed::stream, std::move(name), true);
    case StreamFeed::lost:
        return holdingScene(std::move(name));
    case StreamFeed::off:
        break;
    }
    return holdingScene(std::nullopt);
}

VenueScene VenueScene::current(const LineupModel& lineup, const VenueStreamModel& stream,
                               const MyScreenCapture& capture)
{
    // All of them first: an early outcome must not leave a source unread.
    const auto& event = lineup.event.get();
    const bool youOnStage = lineup.youOnStage.get();
    const auto& presenters = lineup.presenters.get();
    const auto& livePitch = lineup.livePitch.get();
    const bool captureActive = capture.active.get();
    const auto feed = stream.feed.get();
    return of({event, youOnStage, presenters, livePitch, captureActive, feed});
}

} // namespace Zadizo
