/*
 * Builds the rows of the check step once, then refreshes them from a PanelState: phone and code,
 * end time and its menu, warnings, agreement, and the button that hands over. HandoverCheck
 * decides what to show, and render keeps the phone's id and the shown end time for handOver to
 * send. The host's choices are written to the handover model, not kept here, and come back through
 * the next render. While active, a timer renders the step again from the model's current state.
 */
#include "Features/Handover/CheckStep.h"

#include "DesignSystem/PanelCheckbox.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/PlainLabel.h"
#include "DesignSystem/PlainMenuText.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowDivider.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/PanelText.h"
#include "Features/Handover/EndByTime.h"
#include "Features/Handover/HandOverButton.h"
#include "Features/Handover/HandoverCheck.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Handover/HandoverNote.h"
#include "Features/Handover/MarkedLabel.h"
#include "Services/MacPower.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace Zadizo {

CheckStep::CheckStep(ControlPanelModel& model, const MacPower& power, QWidget* parent)
    : QWidget(parent), m_model(model), m_power(power), m_clock(model.clock())
{
    setObjectName(QStringLiteral("CheckStep"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* phoneRow = new PanelRow(Theme::heroRowHeight, Theme::rowGutter, this);
    m_phone = new RowTitle(QString(), QStringLiteral("Check your phone shows this number"), Theme::title,
                           false, m_clock, phoneRow);
    m_code = PlainLabel::make(QString(), Theme::codeLg, Theme::text1, phoneRow);
    m_code->setObjectName(QStringLiteral("phoneCode"));
    phoneRow->addWidget(m_phone);
    phoneRow->addSpacing(8);
    phoneRow->addStretch();
    phoneRow->addWidget(m_code);
    stack->addWidget(phoneRow);
    stack->addWidget(new RowDivider(this));

    auto* endRow = new PanelRow(Theme::heroRowHeight, Theme::rowGutter, this);
    endRow->addWidget(new RowTitle(QStringLiteral("The event ends at"),
                                   QStringLiteral("Your phone can extend it"), Theme::title, false, m_clock,
                                   endRow));
    endRow->addSpacing(8);
    endRow->addStretch();
    m_endLabel = new MarkedLabel(MarkedLabel::symbol(QStringLiteral("chevron.down"), Theme::title.size),
                                 QString(), 4, MarkedLabel::Order::textFirst);
    m_endButton = new StyledButton(ButtonStyles::capsuleSecondary, m_endLabel, endRow);
    m_endButton->setObjectName(QStringLiteral("endTimeButton"));
    PlainToolTip::set(m_endButton, QStringLiteral("Choose when the event ends by itself"));
    m_endMenu = new QMenu(this);
    m_endMenu->setObjectName(QStringLiteral("endTimeMenu"));
    connect(m_endButton, &StyledButton::clicked, this,
            [this] { m_endMenu->popup(m_endButton->mapToGlobal(QPoint(0, m_endButton->height()))); });
    endRow->addWidget(m_endButton);
    stack->addWidget(endRow);

    // One note for each warning HandoverCheck::warnings can return, at present two. render fills
    // these and adds none, so a third warning would need a third note here.
    for (int i = 0; i < 2; ++i) {
        m_warnings.append(new HandoverNote(QString(), false, this));
        stack->addWidget(m_warnings.back());
    }

    auto* padded = new QWidget(this);
    auto* padding = new QVBoxLayout(padded);
    padding->setContentsMargins(0, 8, 0, 8);
    padding->addWidget(new RowDivider(padded));
    stack->addWidget(padded);

    m_agreement = new HandoverNote(QString(), true, this);
    m_agreement->setObjectName(QStringLiteral("agreementNote"));
    stack->addWidget(m_agreement);

    auto* actRow = new PanelRow(Theme::rowHeight, Theme::rowGutter, this);
    m_acknowledge = new PanelCheckbox(QStringLiteral("Got it, this computer keeps running"), false, actRow);
    m_acknowledge->setObjectName(QStringLiteral("acknowledgeCheckbox"));
    // The tick lives in the model: render reads it back to set the box and to decide whether the
    // button is ready.
    connect(m_acknowledge, &PanelCheckbox::toggled, this,
            [this](bool on) { m_model.handover.acknowledged = on; });
    m_handOver = new HandOverButton(
        false, [this] { handOver(); }, actRow);
    actRow->addWidget(m_acknowledge);
    actRow->addSpacing(8);
    actRow->addStretch();
    actRow->addWidget(m_handOver);
    stack->addWidget(actRow);

    m_failed = new HandoverNote(QStringLiteral("That didn't go through. Scan the code again from your phone"),
                                false, this);
    m_fullDay =
        new HandoverNote(QStringLiteral("This event has run its full day, so it can't be handed over. End "
                                        "it and launch a new one"),
                         false, this);
    stack->addWidget(m_failed);
    stack->addWidget(m_fullDay);
}

// The timer's callback holds this widget, and the clock is only borrowed, so a timer left running
// could call into a destroyed step.
CheckStep::~CheckStep()
{
    setActive(false);
}

void CheckStep::render(const PanelState& state)
{
    // With no phone asking, only the id is cleared and the widgets keep their last contents. The
    // empty id is what stops handOver from sending, as m_shownEnd keeps its old value.
    if (!state.asking) {
        m_phoneId.clear();
        return;
    }
    const RemotePhone& phone = *state.asking;
    HandoverModel& handover = m_model.handover;
    // One instant for the shown time, the offers and their distances.
    const QDateTime now = m_clock.wallNow();
    // The choice is passed in as the model holds it, even if it is no longer offered; endTime then
    // falls back to another time without touching the model.
    const auto end = HandoverCheck::endTime(now, handover.endsByChoice.get(), state.endsBy, state.capAt);
    m_phoneId = phone.id;
    m_shownEnd = end.shown;

    m_phone->setTitle(phone.label);
    m_code->setText(phone.code);

    m_endButton->setVisible(end.shown.has_value());
    if (end.shown)
        m_endLabel->setText(PanelText::timeOfDay(*end.shown));
    QList<std::pair<QDateTime, QString>> items;
    for (const QDateTime& option : end.options)
        items.append(
            {option, PanelText::timeOfDay(option) + QStringLiteral(" · ") + EndByTime::away(option, now)});
    // The texts carry the distance from now, so an entry such as "in 40 min" changes as time
    // passes even though its end time stays the same.
    setMenuItems(std::move(items));

    // The power source is read at each render, so while the step is active a pulled charger shows
    // up at the next tick without any signal.
    const QStringList warnings = HandoverCheck::warnings(state.venue, m_power.onPower());
    for (qsizetype i = 0; i < m_warnings.size(); ++i) {
        m_warnings[i]->setVisible(i < warnings.size());
        if (i < warnings.size())
            m_warnings[i]->setText(warnings[i]);
    }

    m_agreement->setText(HandoverCheck::agreement(end.shown));
    const bool acknowledged = handover.acknowledged.get();
    m_acknowledge->setOn(acknowledged);
    // Without an end time there is nothing to send: the button goes away and the full-day note
    // below takes its place.
    m_handOver->setVisible(end.shown.has_value());
    // The button also goes inert while an approval is under way, so a second click cannot send
    // another one.
    m_handOver->setReady(acknowledged && !handover.approving.get());
    m_failed->setVisible(handover.approveFailed.get());
    m_fullDay->setVisible(!end.shown);
}

// Rendering first refreshes both m_phoneId and m_shownEnd. If the phone stopped asking since the
// last render, the id is now empty and nothing is sent; if the event has run its full day,
// m_shownEnd is empty with the same result.
void CheckStep::handOver()
{
    // Judged afresh at the click, which shows at once: the time sent is the time on show, never one past.
    render(m_model.state());
    if (m_shownEnd && !m_phoneId.isEmpty())
        m_model.handover.approve(m_phoneId, *m_shownEnd);
}

void CheckStep::setMenuItems(QList<std::pair<QDateTime, QString>> items)
{
    // Remade only when an entry changed, so an open menu is left alone between changes.
    if (items == m_menuItems)
        return;
    // The new list is stored before the menu is rebuilt, as the loop below reads the stored one
    // and the next call compares against it.
    m_menuItems = std::move(items);
    m_endMenu->clear();
    for (const auto& [time, text] : m_menuItems) {
        QAction* choice = m_endMenu->addAction(plainMenuText(text));
        // Each entry keeps its own copy of the time, because m_menuItems is replaced at the next
        // change.
        connect(choice, &QAction::triggered, this,
                [this, time = time] { m_model.handover.endsByChoice = time; });
    }
}

void CheckStep::setActive(bool active)
{
    // Whether m_timer holds an id is the active flag itself. HandoverGroup calls this at each of
    // its renders, and without this check every call with true would start another timer and lose
    // the id of the one before.
    if (active == m_timer.has_value())
        return;
    if (!active) {
        m_clock.stopTimer(*m_timer);
        m_timer.reset();
        return;
    }
    m_timer = m_clock.startTimer(recheckEvery, [this] { tick(); });
}

void CheckStep::tick()
{
    const PanelState state = m_model.state();
    if (!state.asking) {
        // No phone asks any more: the step is on its way out.
        m_timer.reset();
        return;
    }
    // The id that just fired gives way to the new timer's, so setActive(false) and the destructor
    // stop the one still pending.
    m_timer = m_clock.startTimer(recheckEvery, [this] { tick(); });
    render(state);
}

} // namespace Zadizo
