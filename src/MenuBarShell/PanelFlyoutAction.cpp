/*
 * Passes flyout requests through the shared proxy to the panel's controller while there is one;
 * without it, show deletes the content it was given and hide does nothing.
 */
#include "MenuBarShell/PanelFlyoutAction.h"

#include "MenuBarShell/FloatingPanelController.h"

#include <QWidget>

namespace Zadizo {

void PanelFlyoutAction::show(const QRect& area, QWidget* content) const
{
    if (FloatingPanelController* controller = m_proxy ? m_proxy->controller.data() : nullptr) {
        controller->showFlyout(area, content);
        return;
    }
    delete content;
}

void PanelFlyoutAction::hide() const
{
    if (FloatingPanelController* controller = m_proxy ? m_proxy->controller.data() : nullptr)
        controller->hideFlyout();
}

} // namespace Zadizo
