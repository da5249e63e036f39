#pragma once

#include "MenuBarShell/FlyoutProxy.h"

#include <QRect>

#include <memory>

class QWidget;

namespace Zadizo {

// Shows content in a window that hangs under an area of the floating panel. Copies share one proxy.
class PanelFlyoutAction
{
public:
    explicit PanelFlyoutAction(std::shared_ptr<FlyoutProxy> proxy) : m_proxy(std::move(proxy)) {}

    // area: in the coordinates of the panel's root view. The flyout takes the content; once the panel is
    // gone the content is deleted and nothing is shown.
    void show(const QRect& area, QWidget* content) const;
    void hide() const;

    bool operator==(const PanelFlyoutAction& other) const { return m_proxy == other.m_proxy; }

private:
    std::shared_ptr<FlyoutProxy> m_proxy;
};

} // namespace Zadizo
