#pragma once

#include "DesignSystem/PanelGroup.h"
#include "DesignSystem/PlainTextClipboard.h"

namespace Zadizo {

class ActRow;
class ControlPanelModel;
class EventRow;
class JoinRow;
class ScreenPreview;
class StillGoingRow;
struct PanelState;

// The running event's group: its row and the join row over a divider, the venue preview, who is on stage,
// and after two quiet hours the question whether the event still goes on.
class EventGroup : public PanelGroup
{
    Q_OBJECT

public:
    EventGroup(ControlPanelModel& model, PlainTextClipboard& clipboard = PlainTextClipboard::system(),
               QWidget* parent = nullptr);

    void render(const PanelState& state);

private:
    EventRow* m_event;
    JoinRow* m_join;
    QWidget* m_divider;
    ScreenPreview* m_preview;
    ActRow* m_act;
    StillGoingRow* m_stillGoing;
};

} // namespace Zadizo
