#pragma once

namespace Zadizo {

class ControlPanelModel;
struct VenueScreen;

// The panel's changes of the venue display. Each is followed at once by a stage report, so the service
// learns of the stage without waiting for the next heartbeat.
namespace VenueActions {

void connect(ControlPanelModel& model, const VenueScreen& screen);
void disconnect(ControlPanelModel& model);

} // namespace VenueActions

} // namespace Zadizo
