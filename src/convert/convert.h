// A whole conversion: the steps that write the target report, in the order a
// run calls them, and the run around them.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/run.h"
#include "sections/sections.h"

namespace orv {

using Step = void (*)(Run&);

// The whole target report, first line to last.
inline constexpr Step kSteps[] = {
    WriteTargetHeader,
    ConvertMessages,
    ConvertVoteAndStatus,
    ConvertShipTypes,
    ConvertBattles,
    ConvertBombings,
    WriteMapWindow,
    ConvertIncomingGroups,
    ConvertPlanetLists,
    ConvertRoutes,
    ConvertProduction,
    ConvertGroupLists,
    ConvertUnidentifiedGroups,
};

// A whole conversion. `args` are the command-line arguments after the
// program's name. Returns the exit status.
int RunConverter(Host& host, const std::vector<std::string>& args, const RunOptions& options = {});

}  // namespace orv
