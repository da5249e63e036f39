#include "Features/ControlPanel/VenueActions.h"

#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Venue/VenueModel.h"

namespace Zadizo::VenueActions {

// The venue model may refuse a display; the stage is reported either way and the panel shows what results.
void connect(ControlPanelModel& model, const VenueScreen& screen)
{
    model.venue.project(screen.id);
    model.lineup.reportStage();
}

void disconnect(ControlPanelModel& model)
{
    model.venue.stopProjecting();
    model.lineup.reportStage();
}

} // namespace Zadizo::VenueActions
