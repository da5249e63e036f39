#pragma once

#include "DesignSystem/PanelGroup.h"

namespace Zadizo {

class CheckStep;
class ControlPanelModel;
class MacPower;
class ScanStep;
class StyledButton;
struct PanelState;

// The panel's group while the controls are being handed to a phone: a header over the step, which is the
// check of an asking phone, else the invitation's code, else its failure, else the wait for a code.
class HandoverGroup : public PanelGroup
{
    Q_OBJECT

public:
    HandoverGroup(ControlPanelModel& model, const MacPower& power, QWidget* parent = nullptr);

    void render(const PanelState& state);

private:
    ControlPanelModel& m_model;
    StyledButton* m_notMine;
    CheckStep* m_check;
    ScanStep* m_scan;
    QWidget* m_failed;
    QWidget* m_waiting;
};

} // namespace Zadizo
