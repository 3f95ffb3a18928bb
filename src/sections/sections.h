// The steps that write the target report, in the order a run calls them.
#pragma once

#include "driver/run.h"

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

using Step = void (*)(Run&);

// The whole target report, first line to last.
inline constexpr Step kSteps[] = {
    WriteTargetHeader,     ConvertMessages,       ConvertVoteAndStatus, ConvertShipTypes,
    ConvertBattles,        ConvertBombings,       WriteMapWindow,       ConvertIncomingGroups,
    ConvertPlanetLists,    ConvertRoutes,         ConvertProduction,    ConvertGroupLists,
    ConvertUnidentifiedGroups,
};
