/*
 * Shows one of three stage situations in a single row: nobody, the host or a presenter. The
 * widgets for all of them are built once, and render() shows, hides and fills them from the
 * PanelState it is given, keeping nothing of it. The buttons bypass that snapshot and go through
 * the model to the capture and the lineup.
 */
#include "Features/ControlPanel/ActRow.h"

#include "DesignSystem/HostAvatar.h"
#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/PitchTimer.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/PresenterRowParts.h"
#include "Features/Venue/MyScreenCapture.h"

#include <QHBoxLayout>

namespace Zadizo {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a leg without a
// text. The empty string after it is reached only by a value outside the enum.
QString legText(ActState::Leg leg)
{
    switch (leg) {
    case ActState::Leg::up:
        return QStringLiteral("Sharing");
    case ActState::Leg::none:
        return QStringLiteral("Not sharing yet");
    case ActState::Leg::lost:
        return QStringLiteral("Connection lost");
    case ActState::Leg::ended:
        return QStringLiteral("Stopped sharing");
    }
    return {};
}

} // namespace

ActRow::ActRow(ControlPanelModel& model, QWidget* parent)
    : PanelRow(Theme::heroRowHeight, Theme::rowGutter, parent), m_model(model)
{
    setObjectName(QStringLiteral("ActRow"));
    m_host = new HostAvatar(Theme::avatarAct, false);
    m_host->setObjectName(QStringLiteral("hostAvatar"));
    // render() shows and hides this wrapper rather than the avatar inside it, so the padding
    // disappears together with the avatar. The presenter's avatar below is wrapped for the same
    // reason.
    m_hostAvatar = new Padded(m_host, 0, 12);
    m_initials = new InitialsAvatar(QString(), 0, Theme::avatarAct, false, false);
    m_initials->setObjectName(QStringLiteral("presenterAvatar"));
    m_presenterAvatar = new Padded(m_initials, 0, 12);
    m_title = new RowTitle(QString(), QString(), Theme::title, false, model.clock());
    m_title->setObjectName(QStringLiteral("actTitle"));

    // One container for the button, the timer and the end button, so that render() can hide them
    // together when nobody is on stage.
    m_trailing = new QWidget;
    auto* trailing = new QHBoxLayout(m_trailing);
    // The flexible space before the trailing items keeps at least 8.
    trailing->setContentsMargins(8, 0, 0, 0);
    trailing->setSpacing(0);
    m_pick = new StyledButton(ButtonStyles::rowLink, QString());
    m_pick->setObjectName(QStringLiteral("pickButton"));
    m_timer = new PitchTimer(QDateTime(), false, model.clock());
    m_timer->setObjectName(QStringLiteral("actTimer"));
    m_end = StyledButton::symbol(ButtonStyles::rowIconStop, QStringLiteral("xmark"));
    m_end->setObjectName(QStringLiteral("endActButton"));
    PlainToolTip::set(m_end, QStringLiteral("End the act"));
    trailing->addWidget(m_pick, 0, Qt::AlignVCenter);
    trailing->addWidget(m_timer, 0, Qt::AlignVCenter);
    trailing->addSpacing(8);
    trailing->addWidget(m_end, 0, Qt::AlignVCenter);

    addWidget(m_hostAvatar);
    addWidget(m_presenterAvatar);
    addWidget(m_title);
    addStretch();
    addWidget(m_trailing);

    connect(m_pick, &QAbstractButton::clicked, this, [this] { m_model.capture.pick(); });
    connect(m_end, &QAbstractButton::clicked, this, [this] { endAct(); });
}

void ActRow::render(const PanelState& state)
{
    const bool interrupted = state.event && state.event->status == EventState::Status::interrupted;
    const bool venueConnected = state.venue.isConnected();
    // With an act present, one of these two pointers has to be set: the last part of render() uses
    // presenter without testing it. Both point into state and are good only during this call.
    const ActState::You* you = state.act ? state.act->asYou() : nullptr;
    const ActState::Presenter* presenter = state.act ? state.act->asPresenter() : nullptr;

    m_hostAvatar->setVisible(you);
    m_presenterAvatar->setVisible(presenter);
    m_trailing->setVisible(state.act.has_value());
    m_pick->setVisible(you);

    // The timer and the buttons keep their old values here, since their container is hidden; the
    // next act sets them again.
    if (!state.act) {
        m_title->setTitle(QStringLiteral("Holding screen"));
        m_title->setSubtitle(interrupted ? QStringLiteral("Back when the screen is")
                                         : QStringLiteral("Nobody on stage"));
        return;
    }
    if (you) {
        m_host->setLive(you->sharing.has_value());
        m_title->setTitle(QStringLiteral("You"));
        // An interrupted event outranks the sharing text: a host sharing "Slides" reads "Sharing
        // Slides", but "Waiting for the venue screen" during the interruption. The avatar's live
        // mark and the button's label still follow the sharing alone.
        m_title->setSubtitle(interrupted    ? QStringLiteral("Waiting for the venue screen")
                             : you->sharing ? QStringLiteral("Sharing ") + *you->sharing
                                            : QStringLiteral("Not sharing yet. Pick a window"));
        m_pick->setLabel(you->sharing ? QStringLiteral("Change") : QStringLiteral("Pick"));
        m_timer->setStart(you->startedAt);
        // On only while the host shares and the venue is connected. The start stays startedAt
        // either way, so a pause in sharing does not move it.
        m_timer->setOn(venueConnected && you->sharing);
        return;
    }
    // The act carries only an id, and the lookup may find nobody. The row then falls back to "?"
    // and "Presenter" but still shows the leg and the timer.
    const std::optional<Presenter> person = state.presenter(presenter->id);
    m_initials->setInitials(person ? person->initials() : QStringLiteral("?"));
    m_initials->setIndex(state.avatarIndex(person));
    m_initials->setLive(presenter->leg == ActState::Leg::up);
    m_title->setTitle(person ? person->label() : QStringLiteral("Presenter"));
    m_title->setSubtitle(interrupted ? QStringLiteral("Waiting for the venue screen")
                                     : legText(presenter->leg));
    m_timer->setStart(presenter->startedAt);
    m_timer->setOn(presenter->leg == ActState::Leg::up && venueConnected);
}

// Gives the order to the lineup and touches no widget; the row changes with a later render().
void ActRow::endAct()
{
    // Decided at the click: the host leaves the stage on their own; a presenter's act ends at the service.
    if (m_model.lineup.youOnStage.peek())
        m_model.lineup.youOnStage = false;
    else
        m_model.lineup.endPitch();
}

} // namespace Zadizo
