/*
 * Builds each window's root widget from the delegate's models, handing it back without a parent,
 * so the caller must take ownership.
 */
#include "App/AppDelegate.h"
#include "Features/ControlPanel/ControlPanelView.h"
#include "Features/Venue/VenueRoot.h"
#include "Features/Venue/VenueStreamView.h"

namespace Zadizo {

AppViews AppViews::standard()
{
    AppViews views;
    views.panel = [](AppDelegate& app, const PanelContext& context) -> QWidget* {
        return new ControlPanelView(app.controlPanel(), app.macPower(), app.opener(), context);
    };
    views.venue = [](AppDelegate& app) -> QWidget* {
        VenueStreamModel& stream = app.stream();
        // The inner function captures the delegate's model itself, not the local name, so it stays
        // valid after this returns.
        return new VenueRoot(app.lineup(), app.capture(), stream, app.controlPanel(), app.nameCard(),
                             [&stream](QWidget* parent) { return new VenueStreamView(stream, parent); });
    };
    return views;
}

} // namespace Zadizo
