/*
 * Asks whether a quiet event is still going and offers to end it. render() follows the panel state
 * and starts or stops a timer, which puts the question to the model again between renders.
 */
#include "Features/ControlPanel/StillGoingRow.h"

#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"

namespace Zadizo {

StillGoingRow::StillGoingRow(ControlPanelModel& model, QWidget* parent)
    : PanelRow(Theme::rowHeight, Theme::rowGutter, parent), m_model(model)
{
    setObjectName(QStringLiteral("StillGoingRow"));
    addWidget(new RowTitle(QStringLiteral("Still going?"),
                           QStringLiteral("Nothing has happened for a couple of hours"), Theme::title, false,
                           model.clock()));
    addSpacing(8);
    addStretch();
    auto* end = new StyledButton(ButtonStyles::rowLinkStop, QStringLiteral("End event"));
    end->setObjectName(QStringLiteral("stillGoingEndButton"));
    addWidget(end);
    connect(end, &QAbstractButton::clicked, this, [this] { m_model.endEvent(); });
    // Starts hidden, until render() or a recheck finds the question due.
    hide();
}

StillGoingRow::~StillGoingRow()
{
    // The callback captures this, so a pending timer must not outlive the row.
    if (m_timer)
        m_model.clock().stopTimer(m_timer);
}

void StillGoingRow::render(const PanelState& state)
{
    // Time alone can bring the question only while a live event has nobody on stage; only then it is asked
    // again every minute.
    const bool quietable = state.event && state.event->status == EventState::Status::live && !state.act;
    if (quietable && !m_timer)
        arm();
    else if (!quietable && m_timer) {
        m_model.clock().stopTimer(m_timer);
        m_timer = 0;
    }
    setVisible(quietable && m_model.stillGoing(m_model.clock().now()));
}

void StillGoingRow::arm()
{
    m_timer = m_model.clock().startTimer(recheckEvery, [this] {
        // Armed first, so m_timer already holds the next id when the visibility changes.
        arm();
        recheck();
    });
}

void StillGoingRow::recheck()
{
    // Leaves out the test for a live event with an empty stage, since render() stops the timer as
    // soon as that fails.
    setVisible(m_model.stillGoing(m_model.clock().now()));
}

} // namespace Zadizo
