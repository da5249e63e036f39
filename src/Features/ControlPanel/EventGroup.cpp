/*
 * Stacks the rows of a running event in one group and passes the same state down to them on each
 * render, without keeping a copy. The visibility of the first three is set here from whether the
 * state has an event; that of the other rows is not.
 */
#include "Features/ControlPanel/EventGroup.h"

#include "DesignSystem/RowDivider.h"
#include "Features/ControlPanel/ActRow.h"
#include "Features/ControlPanel/EventRow.h"
#include "Features/ControlPanel/Inset.h"
#include "Features/ControlPanel/JoinRow.h"
#include "Features/ControlPanel/ScreenPreview.h"
#include "Features/ControlPanel/StillGoingRow.h"

namespace Zadizo {

EventGroup::EventGroup(ControlPanelModel& model, PlainTextClipboard& clipboard, QWidget* parent)
    : PanelGroup(parent), m_event(new EventRow(model)), m_join(new JoinRow(model, clipboard)),
      m_divider(inset(new RowDivider, QMargins(0, 4, 0, 8))), m_preview(new ScreenPreview(model)),
      m_act(new ActRow(model)), m_stillGoing(new StillGoingRow(model))
{
    setObjectName(QStringLiteral("EventGroup"));
    m_divider->setObjectName(QStringLiteral("eventDivider"));
    addRow(m_event);
    addRow(m_join);
    addRow(m_divider);
    addRow(inset(m_preview, QMargins(8, 0, 8, 0)));
    addRow(m_act);
    addRow(m_stillGoing);
}

void EventGroup::render(const PanelState& state)
{
    const bool event = state.event.has_value();
    for (QWidget* row : {static_cast<QWidget*>(m_event), static_cast<QWidget*>(m_join), m_divider})
        row->setVisible(event);
    // Called without an event too: the event row and the join row return early then and keep their
    // last texts.
    m_event->render(state);
    m_join->render(state);
    m_preview->render(state);
    m_act->render(state);
    m_stillGoing->render(state);
}

} // namespace Zadizo
