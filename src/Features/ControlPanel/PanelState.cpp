/*
 * Turns what the models hold at one moment into the state the panel shows, and answers questions
 * about that state. PanelState::derive is the way in: the helpers before it translate statuses,
 * times and phones, and it joins lineup, requests and dismissed requests into one pool of people
 * told apart by status. The queue and the other lists of people are filtered from that pool on
 * each call, so there are no second copies to keep in step. The hash functions at the end go with
 * the equality of the state's types.
 */
#include "Features/ControlPanel/PanelState.h"

#include "Core/Graphemes.h"
#include "Features/ControlPanel/PanelText.h"
#include "Features/ControlPanel/ServiceTime.h"

#include <algorithm>

namespace Zadizo {

namespace {

using Wire = LineupSnapshot;

// The panel has no draft status, so a draft passed here comes out as ended.
EventState::Status panelStatus(EventWire::Status status)
{
    switch (status) {
    case EventWire::Status::live:
        return EventState::Status::live;
    case EventWire::Status::interrupted:
        return EventState::Status::interrupted;
    case EventWire::Status::draft:
    case EventWire::Status::ended:
        break;
    }
    return EventState::Status::ended;
}

EventState eventState(const EventWire& event, EventState::Status status)
{
    return {event.id, event.name, status, event.joinCode, event.joinUrl, event.audienceJoining};
}

Presenter::Status panelStatus(Wire::Presenter::Status status)
{
    switch (status) {
    case Wire::Presenter::Status::invited:
        return Presenter::Status::invited;
    case Wire::Presenter::Status::joined:
        return Presenter::Status::joined;
    case Wire::Presenter::Status::ready:
        return Presenter::Status::ready;
    case Wire::Presenter::Status::presenting:
        return Presenter::Status::presenting;
    case Wire::Presenter::Status::done:
        break;
    }
    return Presenter::Status::done;
}

// Only a leg that is up is checked against the feed; the other legs map straight across, whatever
// the feed does.
ActState::Leg panelLeg(Wire::LivePitch::Leg leg, VenueStreamModel::Feed feed)
{
    using Feed = VenueStreamModel::Feed;
    switch (leg) {
    case Wire::LivePitch::Leg::none:
        return ActState::Leg::none;
    case Wire::LivePitch::Leg::up:
        // The service still sees the screen up while the venue's picture of it is frozen or cut.
        return feed == Feed::stalled || feed == Feed::lost ? ActState::Leg::lost : ActState::Leg::up;
    case Wire::LivePitch::Leg::ended:
        return ActState::Leg::ended;
    case Wire::LivePitch::Leg::lost:
        break;
    }
    return ActState::Leg::lost;
}

// The host's own screen takes precedence: with youOnStage set, a live pitch is not looked at. A
// start that is absent or unreadable becomes now, so two states derived at different moments then
// compare unequal.
std::optional<ActState> actState(const PanelSources& in, const QDateTime& now)
{
    if (in.youOnStage) {
        return ActState::you(in.captureActive ? std::optional(QStringLiteral("your screen")) : std::nullopt,
                             in.youStartedAt.value_or(now));
    }
    if (!in.livePitch)
        return std::nullopt;
    const auto& pitch = *in.livePitch;
    return ActState::presenter(pitch.presenterId, ServiceTime::parse(pitch.startedAt).value_or(now),
                               panelLeg(pitch.leg, in.feed));
}

RemotePhone phone(const Wire::Remote& remote)
{
    return {remote.id, remote.label, remote.code, remote.connected};
}

// The field is a pointer to member, so the same checks serve both endsBy and capAt. Having no
// event and having an event without that time give the same empty result.
std::optional<QDateTime> eventTime(const std::optional<EventWire>& event,
                                   std::optional<QString> EventWire::*field)
{
    if (!event || !((*event).*field))
        return std::nullopt;
    return ServiceTime::parse(*((*event).*field));
}

// The result keeps the pool's order; the order in which the statuses are passed has no effect. A
// ready person listed before an invited one stays before them.
QList<Presenter> withStatus(const QList<Presenter>& all, std::initializer_list<Presenter::Status> statuses)
{
    QList<Presenter> result;
    for (const auto& p : all)
        if (std::find(statuses.begin(), statuses.end(), p.status) != statuses.end())
            result.append(p);
    return result;
}

} // namespace

QString Presenter::initials() const
{
    if (name) {
        QString letters;
        const QStringList pieces = PanelText::words(*name);
        for (qsizetype i = 0; i < std::min<qsizetype>(2, pieces.size()); ++i) {
            const auto ends = Graphemes::boundaries(pieces[i]);
            // Entry 1 is where the first grapheme ends, so a character made of several code units
            // is not cut apart. For a missing entry value gives 0, and left(0) adds nothing. The
            // letters of a name keep their case: "ada king" gives "ak".
            letters += pieces[i].left(ends.value(1));
        }
        return letters;
    }
    if (email) {
        const auto ends = Graphemes::boundaries(*email);
        return email->left(ends.value(1)).toUpper();
    }
    return QStringLiteral("?");
}

QString Presenter::label() const
{
    return name.value_or(email.value_or(QStringLiteral("?")));
}

VenueState::VenueState(const QList<VenueScreen>& screens, std::optional<DisplayID> venue)
{
    // Without a venue id the test fails for each screen, so no venue and an unlisted venue take
    // the same path. For screens 1 and 2, venue 2 gives Several with 2 connected, and venue 3
    // gives Detected with screen 1. An empty list leaves the value at None.
    const auto carrying = std::find_if(screens.begin(), screens.end(), [&](const VenueScreen& screen) {
        return venue && screen.id == *venue;
    });
    if (carrying != screens.end()) {
        if (screens.size() == 1)
            m_value = Connected{*carrying};
        else
            m_value = Several{screens, *carrying};
    } else if (!screens.isEmpty()) {
        m_value = Detected{screens.first()};
    }
}

bool VenueState::isConnected() const
{
    return std::holds_alternative<Connected>(m_value) || std::holds_alternative<Several>(m_value);
}

PanelState PanelState::derive(const PanelSources& in, const QDateTime& now)
{
    PanelState state;
    QList<VenueScreen> screens;
    for (const auto& display : in.externals)
        screens.append({display.id, display.name});
    state.venue = VenueState(screens, in.venueDisplay);
    if (in.event)
        state.event = eventState(*in.event, panelStatus(in.event->status));
    state.act = actState(in, now);
    state.scene =
        VenueScene::of({in.event, in.youOnStage, in.presenters, in.livePitch, in.captureActive, in.feed});

    // The order of these three loops matters beyond display: avatarIndex returns a position in
    // this list, and presenter returns the first entry with a matching id.
    for (const auto& p : in.presenters)
        state.presenters.append({p.id, p.name, p.email, panelStatus(p.status), p.link, false});
    // Open and dismissed requests share one wire type, so the list a request comes from decides
    // its status.
    for (const auto& r : in.requests)
        state.presenters.append({r.id, r.name, std::nullopt, Presenter::Status::requested, std::nullopt,
                                 r.askedAgain.value_or(false)});
    for (const auto& r : in.dismissed)
        state.presenters.append({r.id, r.name, std::nullopt, Presenter::Status::dismissed, std::nullopt,
                                 r.askedAgain.value_or(false)});

    // Only the first ended event is kept, so the order of the list decides which one is offered
    // again. Ended A, draft B, ended C gives B as the draft and A as lastEnded. Live and
    // interrupted events are passed over, as the current event comes from in.event.
    for (const auto& event : in.events) {
        if (event.status == EventWire::Status::draft)
            state.drafts.append({event.id, event.name, QStringLiteral("Prepared")});
        else if (event.status == EventWire::Status::ended && !state.lastEnded)
            state.lastEnded = eventState(event, EventState::Status::ended);
    }
    state.hostName = hostFirstName(in.auth);
    state.handover = in.handover;
    // Once one phone is asking, further asking phones match neither branch and are left out. The
    // next one turns up in a later derive, when the first no longer asks.
    for (const auto& remote : in.remotes) {
        if (remote.status == Wire::Remote::Status::asked && !state.asking)
            state.asking = phone(remote);
        else if (remote.status == Wire::Remote::Status::approved)
            state.phones.append(phone(remote));
    }
    state.endsBy = eventTime(in.event, &EventWire::endsBy);
    state.capAt = eventTime(in.event, &EventWire::capAt);
    return state;
}

// Any state other than signed in, or a name without words, gives no host name, and
// defaultEventName then uses its general wording. "Ada King" gives "Ada", and so "Ada's event".
std::optional<QString> PanelState::hostFirstName(const AuthModel::State& auth)
{
    const auto* signedIn = std::get_if<AuthModel::SignedIn>(&auth);
    if (!signedIn)
        return std::nullopt;
    const QStringList pieces = PanelText::words(signedIn->name);
    return pieces.isEmpty() ? std::nullopt : std::optional(pieces.first());
}

bool PanelState::handingOver() const
{
    // A phone's request counts by itself, even while the handover step is still Closed.
    return !std::holds_alternative<HandoverModel::Closed>(handover) || asking.has_value();
}

bool PanelState::offers() const
{
    return !drafts.isEmpty() || lastEnded.has_value();
}

QString PanelState::defaultEventName() const
{
    return hostName ? *hostName + QStringLiteral("'s event") : QStringLiteral("Your event");
}

// Someone who is presenting is in neither this list nor presented, requests or dismissed.
QList<Presenter> PanelState::queue() const
{
    using S = Presenter::Status;
    return withStatus(presenters, {S::invited, S::joined, S::ready});
}

QList<Presenter> PanelState::presented() const
{
    return withStatus(presenters, {Presenter::Status::done});
}

QList<Presenter> PanelState::requests() const
{
    return withStatus(presenters, {Presenter::Status::requested});
}

QList<Presenter> PanelState::dismissed() const
{
    return withStatus(presenters, {Presenter::Status::dismissed});
}

std::optional<Presenter> PanelState::presenter(const QString& id) const
{
    const auto found =
        std::find_if(presenters.begin(), presenters.end(), [&](const Presenter& p) { return p.id == id; });
    return found != presenters.end() ? std::optional(*found) : std::nullopt;
}

qsizetype PanelState::avatarIndex(const std::optional<Presenter>& person) const
{
    if (!person)
        return 0;
    // indexOf compares whole values, not ids, so the person should come from this same state. A
    // copy whose status has changed since is not found and gets 0, the index of the first person.
    const qsizetype at = presenters.indexOf(*person);
    return at < 0 ? 0 : at;
}

// Equal values must hash alike, so this reads only fields that equality compares. A field left out
// would merely cause more collisions.
size_t qHash(const EventState& e, size_t seed)
{
    return qHashMulti(seed, e.id, e.name, int(e.status), e.joinCode, e.joinUrl, e.audienceJoining);
}

size_t qHash(const ActState& act, size_t seed)
{
    // The leading 0 or 1 marks which case is held. The variant has two cases, so asYou is not null
    // once asPresenter has returned null.
    if (const auto* p = act.asPresenter())
        return qHashMulti(seed, 0, p->id, p->startedAt, int(p->leg));
    const auto* you = act.asYou();
    return qHashMulti(seed, 1, you->sharing.value_or(QString()), you->sharing.has_value(), you->startedAt);
}

size_t qHash(const Presenter& p, size_t seed)
{
    // An absent text and an empty one both hash as an empty string; has_value tells them apart, as
    // equality does.
    return qHashMulti(seed, p.id, p.name.value_or(QString()), p.name.has_value(), p.email.value_or(QString()),
                      p.email.has_value(), int(p.status), p.link.value_or(QString()), p.link.has_value(),
                      p.askedAgain);
}

size_t qHash(const PreparedEvent& e, size_t seed)
{
    return qHashMulti(seed, e.id, e.name, e.when);
}

size_t qHash(const RemotePhone& phone, size_t seed)
{
    return qHashMulti(seed, phone.id, phone.label, phone.code, phone.connected);
}

size_t qHash(const VenueScreen& screen, size_t seed)
{
    return qHashMulti(seed, screen.id, screen.name);
}

size_t qHash(const VenueState& venue, size_t seed)
{
    // std::visit needs an overload for each case, so a case added to VenueState needs one here
    // too, with a number of its own.
    struct Hash
    {
        size_t seed;
        size_t operator()(const VenueState::Detected& d) const { return qHashMulti(seed, 0, d.screen); }
        size_t operator()(const VenueState::Connected& c) const { return qHashMulti(seed, 1, c.screen); }
        size_t operator()(const VenueState::Several& s) const
        {
            // The range hash depends on order, which fits the equality: the same screens listed in
            // another order are a different value.
            return qHashMulti(seed, 2, qHashRange(s.screens.begin(), s.screens.end()), s.connected);
        }
        size_t operator()(VenueState::None) const { return qHashMulti(seed, 3); }
    };
    return std::visit(Hash{seed}, venue.value());
}

} // namespace Zadizo
