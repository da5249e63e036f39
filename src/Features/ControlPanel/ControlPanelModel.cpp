/*
 * Derives what the panel shows from the session, venue, sign-in and update models, and turns the
 * host's actions into commands to them. gate() picks the screen, while state() gathers the sources
 * that the search, the invitation check and several commands build on. Commands read the panel's
 * own fields with peek(), the derivations with get(). The join code's expiry and the invitation
 * finish in tasks, which check the lifetime guard before they touch the model.
 */
#include "Features/ControlPanel/ControlPanelModel.h"

#include "Features/Access/AccessModel.h"
#include "Features/Auth/AuthModel.h"
#include "Features/ControlPanel/PanelText.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/VenueModel.h"
#include "Features/Venue/VenueStreamModel.h"

#include <chrono>

namespace Zadizo {

namespace {

// Search and invitation share this form, so the address that goes out is lower case too. What it
// is compared with has to be lowered at the comparison.
QString query(const QString& text)
{
    return PanelText::trimBlanks(text).toLower();
}

} // namespace

// The callback writes inviteRefused, which is declared after search and so constructed later; it
// must not run before construction is complete. The models and the clock are held by reference and
// have to outlive this object.
ControlPanelModel::ControlPanelModel(HandoverModel& handover, LineupModel& lineup, VenueModel& venue,
                                     MyScreenCapture& capture, VenueStreamModel& stream, AuthModel& auth,
                                     AccessModel& access, UpdateModel& update, Clock& clock)
    : search(TrackedText::unlimited, [this] { inviteRefused = std::nullopt; }), handover(handover),
      lineup(lineup), venue(venue), capture(capture), stream(stream), auth(auth), access(access),
      update(update), m_clock(clock)
{
}

ControlPanelModel::~ControlPanelModel()
{
    m_joinExpiry.cancel();
}

// The order is the priority: a required update hides even the sign-in, and a denial counts only
// for a signed-in account.
ControlPanelModel::Gate ControlPanelModel::gate() const
{
    if (const auto& required = update.required.get())
        return UpdateRequired{*required};
    if (!std::holds_alternative<AuthModel::SignedIn>(auth.state.get()))
        return SignedOut{};
    if (access.denied.get())
        return AccessDenied{};
    const auto session = lineup.state.get();
    // Reconnecting stays open, so a dropped connection does not take the panel away from the host
    // in mid-event.
    if (session == LineupModel::State::Live || session == LineupModel::State::Reconnecting)
        return Open{};
    return Connecting{};
}

// Each call derives everything again, so a caller that needs several fields should keep the result
// in a local, as stillGoing() does.
PanelState ControlPanelModel::state() const
{
    // One pass over every source, each read under tracking.
    PanelSources in;
    in.externals = venue.externals();
    in.venueDisplay = venue.displayID.get();
    in.event = lineup.event.get();
    in.youOnStage = lineup.youOnStage.get();
    in.livePitch = lineup.livePitch.get();
    in.presenters = lineup.presenters.get();
    in.requests = lineup.requests.get();
    in.dismissed = lineup.dismissed.get();
    in.events = lineup.events.get();
    in.remotes = lineup.remotes.get();
    in.captureActive = capture.active.get();
    in.feed = stream.feed.get();
    in.auth = auth.state.get();
    in.handover = handover.step.get();
    in.youStartedAt = m_youStartedAt.get();
    return PanelState::derive(in, m_clock.wallNow());
}

bool ControlPanelModel::joinShowing() const
{
    return joinShowingUntil.get().has_value();
}

QList<Presenter> ControlPanelModel::searchResults() const
{
    const QString wanted = query(search.get());
    // Every text contains the empty string, so without this an empty field would list everybody.
    if (wanted.isEmpty())
        return {};
    QList<Presenter> result;
    for (const auto& person : state().presenters) {
        if (person.label().toLower().contains(wanted) ||
            (person.email && person.email->toLower().contains(wanted)))
            result.append(person);
    }
    return result;
}

std::optional<QString> ControlPanelModel::inviteCandidate() const
{
    const QString candidate = query(search.get());
    if (!candidate.contains(QLatin1Char('@')) || !candidate.contains(QLatin1Char('.')) ||
        candidate.endsWith(QLatin1Char('.')))
        return std::nullopt;
    // Somebody already in the list needs no invitation; the search finds them instead.
    for (const auto& person : state().presenters) {
        if (person.email && person.email->toLower() == candidate)
            return std::nullopt;
    }
    return candidate;
}

bool ControlPanelModel::stillGoing(Clock::Instant now) const
{
    const PanelState current = state();
    // Strictly longer than the limit: 7200 seconds of quiet do not ask yet, 7201 do. now must come
    // from the same clock as lastActivity.
    return current.event && current.event->status == EventState::Status::live && !current.act &&
           now - lineup.lastActivity.get() > stillGoingAfter;
}

void ControlPanelModel::showJoin()
{
    // Showing again restarts the time: with 30 seconds and a second call after 10, the code leaves
    // at 40, not at 30.
    m_joinExpiry.cancel();
    const Clock::Duration duration = joinDuration;
    joinShowingUntil =
        m_clock.wallNow().addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    // Sleeps on the boot clock, so the code leaves the venue on time also after the computer slept.
    m_joinExpiry =
        spawn([this, watch = m_guard.watch(), &clock = m_clock, duration](CancelToken cancel) -> Task<> {
            co_await clock.sleep(duration, cancel);
            // The sleep may also end by cancellation; going on then would let an old timer clear
            // the deadline of a newer showing.
            if (!watch || cancel.isCancelled())
                co_return;
            joinShowingUntil = std::nullopt;
        });
}

void ControlPanelModel::hideJoin()
{
    m_joinExpiry.cancel();
    joinShowingUntil = std::nullopt;
}

void ControlPanelModel::launchOrWarn()
{
    // Without a venue screen the first call only sets the warning and the second launches.
    // launch() clears the flag, so the next event warns afresh.
    if (state().venue.isConnected() || launchWarned.peek()) {
        launch();
        return;
    }
    launchWarned = true;
}

void ControlPanelModel::launch()
{
    // A draft of nothing but blanks counts as empty and takes the default name.
    QString name = PanelText::trimBlanks(draftName.peek());
    if (name.isEmpty())
        name = state().defaultEventName();
    // A long first name must not make a name the service refuses either.
    lineup.launchEvent(PanelText::limited(name, eventNameLimit), audienceJoining.peek());
    draftName = QString();
    launchWarned = false;
    quickLaunchOpen = false;
}

void ControlPanelModel::endEvent()
{
    endArmed = false;
    hideJoin();
    // A hand-over left open would outlive its event: its next invitation fails, and the next event would
    // open on that failure.
    handover.close();
    lineup.endEvent();
}

void ControlPanelModel::bringUp(const QString& id)
{
    // The host leaves the stage before the presenter is called, as the two cannot both hold the
    // act.
    lineup.youOnStage = false;
    lineup.bringUp(id);
    // Emptying the field also clears a refusal still shown, through the callback given to search.
    search = QString();
}

void ControlPanelModel::bringUpYou()
{
    // Set before the lineup changes, so that a state derived on that change already carries the
    // new start.
    m_youStartedAt = m_clock.wallNow();
    lineup.bringUpYou();
    capture.pick();
}

void ControlPanelModel::invite()
{
    if (inviting.peek())
        return;
    const auto candidate = inviteCandidate();
    if (!candidate)
        return;
    // Set before the task is spawned, so that a second click is turned away even if the body has
    // not begun. The task holds its own copy of the address, as the field may change during the
    // wait.
    inviting = true;
    spawn([this, watch = m_guard.watch(), address = *candidate]() -> Task<> {
        if (!watch)
            co_return;
        const auto outcome = co_await lineup.addPresenter(address);
        if (!watch)
            co_return;
        answerInvite(address, outcome);
        inviting = false;
    });
}

// Success empties the field. A refusal or failure leaves the text for correction and raises the
// counter, so two failures in a row are still two changes; only a refusal has a reason to show.
void ControlPanelModel::answerInvite(const QString& address, const LineupModel::InviteOutcome& outcome)
{
    if (std::holds_alternative<LineupModel::Added>(outcome)) {
        search = QString();
    } else if (const auto* refused = std::get_if<LineupModel::Refused>(&outcome)) {
        inviteRefused = RefusedInvite{address, refused->refusal};
        inviteShake = inviteShake.peek() + 1;
    } else {
        inviteShake = inviteShake.peek() + 1;
    }
}

void ControlPanelModel::takeBack()
{
    // Runs over the phones of a derived copy, so removing remotes from the lineup does not disturb
    // the loop.
    for (const auto& phone : state().phones)
        lineup.removeRemote(phone.id);
}

void ControlPanelModel::toggle(AskingFold fold)
{
    // One value holds both folds, so opening one closes the other: with requests open, toggling
    // dismissed gives dismissed, and toggling it again gives closed.
    askingFold = askingFold.peek() == fold ? AskingFold::closed : fold;
}

} // namespace Zadizo
