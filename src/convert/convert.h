// A whole conversion: the steps that write the target report, in the order a
// run calls them, and the run around them. The one layer that talks to the
// host: the console, the key, the files and the lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/command_line.h"
#include "convert/host.h"
#include "core/run.h"
#include "core/version.h"
#include "sections/sections.h"

namespace orv {

inline constexpr std::string_view kBanner = "Rep-converter Orvane v3.5x/VX -> Orvane KVAR";
inline constexpr std::string_view kVersionLine =
    "Version " ORV_VERSION ", free software by the orv2kvar developers";

// Where a step starts reading the source report.
enum class StepStart {
  kFromTop,    // the first line: the conversion rewinds the report for it
  kReadingOn,  // where the step before left the report
  kReadsNone,  // it reads nothing and leaves the position alone
};

struct StepEntry {
  void (*Convert)(Run&);
  StepStart Start;
};

// The whole target report, first line to last. A step that reads on depends
// on where the one before it (past those that read nothing) left the report.
inline constexpr StepEntry kSteps[] = {
    {WriteTargetHeader, StepStart::kFromTop},
    {ConvertMessages, StepStart::kFromTop},
    {ConvertVoteAndStatus, StepStart::kFromTop},
    {ConvertShipTypes, StepStart::kReadingOn},  // after the status table
    {ConvertBattles, StepStart::kFromTop},
    {ConvertBombings, StepStart::kFromTop},
    {WriteMapWindow, StepStart::kReadsNone},
    {ConvertIncomingGroups, StepStart::kReadingOn},  // after the bombings table
    {ConvertPlanetLists, StepStart::kReadingOn},
    {ConvertRoutes, StepStart::kFromTop},
    {ConvertProduction, StepStart::kReadingOn},
    {ConvertGroupLists, StepStart::kReadingOn},  // after the production table
    {ConvertUnidentifiedGroups, StepStart::kFromTop},
};

// Runs one step as the conversion does: a step that starts from the top
// gets the report rewound first.
inline void RunStep(Run& run, const StepEntry& step) {
  if (step.Start == StepStart::kFromTop) run.Source.Rewind();
  step.Convert(run);
}

struct ConvertOptions {
  // When set, seeds the random planet numbers of own group tables instead of
  // the time of day, so that a test sees a fixed sequence.
  std::optional<std::uint32_t> RandomSeed;
  // Prints nothing but the line of a failure: no banner, no progress, no
  // "All done". The map prompt is still shown when its key comes from a
  // terminal: someone waits on it.
  bool Quiet = false;
  // How the prompt before a map built from a later turn is answered.
  MapPrompt Prompt = MapPrompt::kAsk;
};

// A whole conversion through `host`: the one entry of every host. `command`
// is the parsed command line (convert/command_line.h); a seed, -q or
// --map-prompt there adds to `options`. Returns the exit status.
int ConvertCommand(Host& host, const CommandLine& command, const ConvertOptions& options = {});
// As ConvertCommand, from the command-line arguments after the program's
// name, for a host that has not parsed them itself.
inline int ConvertReport(Host& host, const std::vector<std::string>& args,
                         const ConvertOptions& options = {}) {
  return ConvertCommand(host, ParseCommandLine(args), options);
}

}  // namespace orv
