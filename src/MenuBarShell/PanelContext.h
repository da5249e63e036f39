#pragma once

#include "MenuBarShell/PanelFlyoutAction.h"

#include <optional>

namespace Zadizo {

// What the floating panel tells the views it hosts. Views elsewhere get the defaults.
struct PanelContext
{
    // Shows content under an area of the panel; absent outside the panel.
    std::optional<PanelFlyoutAction> panelFlyout;
    // How much of the title strip, from its left edge, the window's own buttons take.
    double panelWindowControlsWidth = 70;
};

} // namespace Zadizo
