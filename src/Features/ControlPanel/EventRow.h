#pragma once

#include "DesignSystem/PanelRow.h"

namespace Zadizo {

class ControlPanelModel;
class CrossFade;
class PhoneControl;
class RowTitle;
class StyledButton;
struct PanelState;

// The running event's row: its name and end, the phone control, and the end of the event in two steps:
// "End event" arms, the red capsule ends, "Keep going" disarms.
class EventRow : public PanelRow
{
    Q_OBJECT

public:
    explicit EventRow(ControlPanelModel& model, QWidget* parent = nullptr);

    // Shows state.event; reads the model's arming.
    void render(const PanelState& state);

private:
    ControlPanelModel& m_model;
    RowTitle* m_title;
    PhoneControl* m_phone;
    StyledButton* m_arm;
    StyledButton* m_end;
    StyledButton* m_keepGoing;
    CrossFade* m_endControls;
};

} // namespace Zadizo
