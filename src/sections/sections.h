// The steps that write the target report, one file each, in the order a run
// calls them (the order itself is the conversion's: convert/convert.h).
#pragma once

#include "core/run.h"

namespace orv {

void WriteTargetHeader(Run& run);
void ConvertMessages(Run& run);
void ConvertVoteAndStatus(Run& run);
void ConvertShipTypes(Run& run);
void ConvertBattles(Run& run);
void ConvertBombings(Run& run);
void WriteMapWindow(Run& run);
void ConvertIncomingGroups(Run& run);
void ConvertPlanetLists(Run& run);
void ConvertRoutes(Run& run);
void ConvertProduction(Run& run);
void ConvertGroupLists(Run& run);
void ConvertUnidentifiedGroups(Run& run);

}  // namespace orv
