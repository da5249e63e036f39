#pragma once

#include "DesignSystem/PanelRow.h"

namespace Zadizo {

class ControlPanelModel;
class StyledButton;

// The host's own row: brings up the host's own screen.
class HostRow : public PanelRow
{
    Q_OBJECT

public:
    explicit HostRow(ControlPanelModel& model, QWidget* parent = nullptr);

    StyledButton* bringUpButton() const { return m_bringUp; }

private:
    StyledButton* m_bringUp;
};

} // namespace Zadizo
