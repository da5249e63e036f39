#pragma once

#include "DesignSystem/PanelRow.h"

namespace Zadizo {

class ControlPanelModel;
class HostAvatar;
class InitialsAvatar;
class PitchTimer;
class RowTitle;
class StyledButton;
struct PanelState;

// Who is on stage: the holding screen while nobody is; the host with what they share and the button that
// picks it; or a presenter with the state of their screen. With someone on stage, the act's timer and the
// button that ends the act.
class ActRow : public PanelRow
{
    Q_OBJECT

public:
    explicit ActRow(ControlPanelModel& model, QWidget* parent = nullptr);

    void render(const PanelState& state);

private:
    void endAct();

    ControlPanelModel& m_model;
    QWidget* m_hostAvatar;
    HostAvatar* m_host;
    QWidget* m_presenterAvatar;
    InitialsAvatar* m_initials;
    RowTitle* m_title;
    QWidget* m_trailing;
    StyledButton* m_pick;
    PitchTimer* m_timer;
    StyledButton* m_end;
};

} // namespace Zadizo
