// The order of a run: the command line, the files, the steps, the ending.
#include "convert/convert.h"

#include <memory>

#include "planets/planets.h"
#include "sections/sections.h"

namespace orv {
namespace {

constexpr std::size_t kTargetRacePrefix = 5;

// A name taken from the report may not lead out of the current directory or
// hold control characters.
bool IsUnsafeName(std::string_view name) {
  for (char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return true;
  }
  return false;
}

void ReadSource(Run& run) {
  std::string bytes, reason;
  switch (run.Io.ReadFile(run.SourceName, bytes, reason)) {
    case Host::ReadResult::kOk:
      run.Source.Load(std::move(bytes));
      return;
    case Host::ReadResult::kMissing:
    case Host::ReadResult::kCannotOpen:
      Fail(2);
    case Host::ReadResult::kError:
      FailWith(kStatusIoErr, "Cannot read source report " + run.SourceName + ": " + reason);
  }
}

// The first line before the report's last whose word 1 is "Orvane" and word 6
// "Report".
void FindHeaderLine(Run& run) {
  for (;;) {
    run.Source.ReadLine(run.CurrentLine);
    SplitWords(run.CurrentLine, run.Words);
    if (run.Source.AtEnd()) Fail(3);
    if (run.Words[1] == "Orvane" && run.Words[6] == "Report") return;
  }
}

// Names the target report and makes sure that it can neither overwrite the
// source report nor the map file, before anything is created.
void NameFiles(Run& run, const std::vector<std::string>& args) {
  if (IsUnsafeName(run.GameName)) {
    FailWith(kStatusDataErr,
             "Unsafe file name in report header: " + std::string(run.GameName.view()));
  }
  run.MapName = std::string(run.GameName.view()) + ".map";
  if (args.size() >= 2) {
    run.TargetName = args[1];
  } else {
    std::string prefix(run.RaceName.view().substr(0, kTargetRacePrefix));
    if (IsUnsafeName(prefix))
      FailWith(kStatusDataErr, "Unsafe file name in report header: " + prefix);
    run.TargetName = prefix + PadInt(run.TurnNumber, 3, '0') + ".rep";
  }
  for (const std::string* input : {&run.SourceName, &run.MapName}) {
    if (run.TargetName == *input || run.Io.SameFile(run.TargetName, *input)) {
      FailWith(kStatusUsage, "Target report would overwrite " + *input);
    }
  }
}

void MakePlanetTables(Run& run) {
  std::string bytes, reason;
  switch (run.Io.ReadFile(run.MapName, bytes, reason)) {
    case Host::ReadResult::kMissing:
      BuildMap(run);
      return;
    case Host::ReadResult::kOk:
      LoadMap(run, bytes);
      return;
    case Host::ReadResult::kCannotOpen:
    case Host::ReadResult::kError:
      FailWith(kStatusIoErr, "Cannot read map file " + run.MapName + ": " + reason);
  }
}

void Convert(Run& run, const std::vector<std::string>& args) {
  if (args.empty()) Fail(1);
  run.SourceName = args[0];
  ReadSource(run);
  run.Planets.PlanetSeen.fill(false);
  FindHeaderLine(run);
  run.RaceName.Assign(run.Words[8]);
  run.GameName.Assign(run.Words[3]);
  run.TurnNumber = static_cast<std::int16_t>(ToInt(run.Words[5]));
  NameFiles(run, args);

  MakePlanetTables(run);

  std::string reason;
  if (!run.Io.CreateTarget(run.TargetName, reason)) {
    FailWith(kStatusIoErr, "Cannot write target report " + run.TargetName + ": " + reason);
  }
  run.Source.Rewind();
  run.PlayerCount = 0;

  for (Step step : kSteps) step(run);

  FlushTarget(run);
  if (!run.Io.CloseTarget(reason)) {
    FailWith(kStatusIoErr, "Cannot write target report " + run.TargetName + ": " + reason);
  }
  if (!run.Io.ReplaceFile(run.MapName, EncodeMap(run.Planets), reason)) {
    FailWith(kStatusIoErr, "Cannot write map file " + run.MapName + ": " + reason);
  }
  for (int k = 1; k <= run.Planets.PlanetCount; ++k) {
    if (!run.Planets.PlanetSeen[static_cast<std::size_t>(k)]) Say(run, IntText(k));
  }
  Say(run, "All done, result in " + run.TargetName);
}

}  // namespace

int RunConverter(Host& host, const std::vector<std::string>& args, const RunOptions& options) {
  auto run = std::make_unique<Run>(host);  // the planet tables are large for a stack
  run->Options = options;
  std::string line;
  int status = 0;
  host.PrintLine(kBanner);
  host.PrintLine(kVersionLine);
  try {
    Convert(*run, args);
    return 0;
  } catch (const RunError& e) {
    status = e.Status;
    line = e.Line;
  } catch (const RealOverflow& e) {
    status = kStatusDataErr;
    line = e.what();
  }
  // What was converted before the error stays in the target report. Before
  // the target is created nothing is buffered, and closing a target that is
  // not open, or is closed already, does nothing.
  std::string reason;
  try {
    FlushTarget(*run);
  } catch (const RunError&) {
  }
  host.CloseTarget(reason);
  host.PrintLine(line);
  return status;
}

}  // namespace orv
