#pragma once

#include <QPointer>

namespace Zadizo {

class FloatingPanelController;

// Lets views reach the panel that shows them without keeping it alive: made before the panel's controller
// is complete and pointed at it afterwards.
class FlyoutProxy
{
public:
    QPointer<FloatingPanelController> controller;
};

} // namespace Zadizo
