/*
 * Stacks a header and four steps, built once, and shows one step at a time according to the
 * PanelState: check, scan, failed or waiting. The header's links and "Try again" call the handover
 * model and leave the widgets alone; the step changes when render gets a new state. The check step
 * also has a timer, which render turns on and off together with its visibility.
 */
#include "Features/Handover/HandoverGroup.h"

#include "DesignSystem/PanelRow.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/Handover/CheckStep.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Handover/HandoverNote.h"
#include "Features/Handover/ScanStep.h"

#include <QVBoxLayout>

namespace Zadizo {

HandoverGroup::HandoverGroup(ControlPanelModel& model, const MacPower& power, QWidget* parent)
    : PanelGroup(parent), m_model(model)
{
    setObjectName(QStringLiteral("HandoverGroup"));

    auto* header = new PanelRow(Theme::rowHeight, Theme::rowGutter, this);
    header->addWidget(new RowTitle(QStringLiteral("Run from your phone"), std::nullopt, Theme::title, false,
                                   model.clock(), header));
    header->addSpacing(8);
    header->addStretch();
    m_notMine = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Not my phone"), header);
    m_notMine->setObjectName(QStringLiteral("notMyPhoneButton"));
    connect(m_notMine, &StyledButton::clicked, this, [this] {
        // The phone is looked up at the click, not taken from the last render, so the one declined
        // is the one asking now. If it has stopped asking, nothing happens.
        if (const auto asking = m_model.state().asking)
            m_model.handover.decline(asking->id);
    });
    auto* cancel = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Cancel"), header);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &StyledButton::clicked, this, [this] { m_model.handover.close(); });
    header->addWidget(m_notMine);
    header->addWidget(cancel);
    addRow(header);

    m_check = new CheckStep(model, power, this);
    addRow(m_check);
    m_scan = new ScanStep(this);
    addRow(m_scan);

    m_failed = new QWidget(this);
    m_failed->setObjectName(QStringLiteral("failedStep"));
    auto* failed = new QVBoxLayout(m_failed);
    failed->setContentsMargins(0, 0, 0, 0);
    failed->setSpacing(0);
    failed->addWidget(new HandoverNote(
        QStringLiteral("Couldn't get a code from Zadizo. Check this computer is online, then try again"),
        false, m_failed));
    auto* retryRow = new PanelRow(Theme::rowHeight, Theme::rowGutter, m_failed);
    auto* retry = new StyledButton(ButtonStyles::capsuleSecondary, QStringLiteral("Try again"), retryRow);
    retry->setObjectName(QStringLiteral("tryAgainButton"));
    connect(retry, &StyledButton::clicked, this, [this] { m_model.handover.open(); });
    retryRow->addStretch();
    retryRow->addWidget(retry);
    failed->addWidget(retryRow);
    addRow(m_failed);

    auto* waiting = new PanelRow(Theme::compactRowHeight, Theme::rowGutter, this);
    waiting->setObjectName(QStringLiteral("waitingStep"));
    waiting->addWidget(new RowStatus(QStringLiteral("Getting a code…"), RowStatus::Tone::muted, waiting));
    waiting->addStretch();
    m_waiting = waiting;
    addRow(m_waiting);
}

// A phone that asks wins over whatever state.handover holds. Otherwise the scan or failed step
// follows from that value, which can be only one of the two, and any other value shows the waiting
// step.
void HandoverGroup::render(const PanelState& state)
{
    const bool asking = state.asking.has_value();
    m_notMine->setVisible(asking);

    const auto* scan = std::get_if<HandoverModel::Scan>(&state.handover);
    const bool failed = std::holds_alternative<HandoverModel::Failed>(state.handover);
    m_check->setVisible(asking);
    // Called with false as well, since hiding the step would not stop its timer. Repeated calls
    // with the same value do nothing.
    m_check->setActive(asking);
    // The check step is not rendered once the phone stops asking, so it keeps its last contents
    // while hidden; its own handOver reads the state again before it sends.
    if (asking)
        m_check->render(state);
    m_scan->setVisible(!asking && scan);
    // The address is passed on even while the scan step is hidden behind the check step, so the
    // right code is ready if the phone stops asking.
    if (scan)
        m_scan->setUrl(scan->url);
    m_failed->setVisible(!asking && failed);
    // Waiting is what remains when no other step applies, so a new handover state without a step
    // of its own would show up as "Getting a code…".
    m_waiting->setVisible(!asking && !scan && !failed);
}

} // namespace Zadizo
