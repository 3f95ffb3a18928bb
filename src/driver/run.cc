// The run driver: the command line, the order of a run, and its endings.
#include "driver/run.h"

#include <memory>

#include "planets/planets.h"
#include "sections/sections.h"

namespace {

constexpr std::size_t kTargetBufferSize = 64 * 1024;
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
  switch (run.host.ReadFile(run.SourceName, bytes, reason)) {
    case Host::ReadResult::kOk:
      run.Source.Load(std::move(bytes));
      return;
    case Host::ReadResult::kMissing:
    case Host::ReadResult::kCannotOpen:
      Fail(2);
    case Host::ReadResult::kError:
      Abort(kStatusIoErr, "Cannot read source report " + run.SourceName + ": " + reason);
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
    Abort(kStatusDataErr, "Unsafe file name in report header: " + std::string(run.GameName.view()));
  }
  run.MapName = std::string(run.GameName.view()) + ".map";
  if (args.size() >= 2) {
    run.TargetName = args[1];
  } else {
    std::string prefix(run.RaceName.view().substr(0, kTargetRacePrefix));
    if (IsUnsafeName(prefix)) Abort(kStatusDataErr, "Unsafe file name in report header: " + prefix);
    run.TargetName = prefix + PadInt(run.TurnNumber, 3, '0') + ".rep";
  }
  for (const std::string* input : {&run.SourceName, &run.MapName}) {
    if (run.TargetName == *input || run.host.SameFile(run.TargetName, *input)) {
      Abort(kStatusUsage, "Target report would overwrite " + *input);
    }
  }
}

void MakePlanetTables(Run& run) {
  std::string bytes, reason;
  switch (run.host.ReadFile(run.MapName, bytes, reason)) {
    case Host::ReadResult::kMissing:
      BuildMap(run);
      return;
    case Host::ReadResult::kOk:
      LoadMap(run, bytes);
      return;
    case Host::ReadResult::kCannotOpen:
    case Host::ReadResult::kError:
      Abort(kStatusIoErr, "Cannot read map file " + run.MapName + ": " + reason);
  }
}

void Convert(Run& run, const std::vector<std::string>& args, bool& target_created) {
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
  if (!run.host.CreateTarget(run.TargetName, reason)) {
    Abort(kStatusIoErr, "Cannot write target report " + run.TargetName + ": " + reason);
  }
  target_created = true;
  run.Source.Rewind();
  run.PlayerCount = 0;

  for (Step step : kSteps) step(run);

  FlushTarget(run);
  target_created = false;
  if (!run.host.CloseTarget(reason)) {
    Abort(kStatusIoErr, "Cannot write target report " + run.TargetName + ": " + reason);
  }
  if (!run.host.ReplaceFile(run.MapName, EncodeMap(run.Planets), reason)) {
    Abort(kStatusIoErr, "Cannot write map file " + run.MapName + ": " + reason);
  }
  for (int k = 1; k <= run.Planets.PlanetCount; ++k) {
    if (!run.Planets.PlanetSeen[static_cast<std::size_t>(k)]) Say(run, IntText(k));
  }
  Say(run, "All done, result in " + run.TargetName);
}

}  // namespace

std::string FailText(int code) {
  switch (code) {
    case 1:
      return "USAGE orv2kvar.exe <rep.rep> [<outrep.rep>]";
    case 2:
      return "File not found";
    case 3:
      return "Normal report header not found (word#1=Orvane, #6=Report)";
    case 4:
      return "Ok";
    case 201:
      return "Map incorrect; try doing the same in a clean directory.";
    default:
      return "Problem #" + IntText(code);
  }
}

void Fail(int code) { throw RunError{code, FailText(code)}; }

void Abort(int status, std::string line) { throw RunError{status, std::move(line)}; }

void WriteLine(Run& run, std::string_view line) {
  std::string& buffer = run.TargetBuffer;
  // One allocation for the run: the buffer keeps its room from flush to flush.
  if (buffer.capacity() < kTargetBufferSize + kMaxLineLength + 2) {
    buffer.reserve(kTargetBufferSize + kMaxLineLength + 2);
  }
  buffer.append(line);
  buffer.append("\r\n", 2);
  if (buffer.size() >= kTargetBufferSize) FlushTarget(run);
}

void FlushTarget(Run& run) {
  if (run.TargetBuffer.empty()) return;
  std::string reason;
  const bool written = run.host.AppendTarget(run.TargetBuffer, reason);
  run.TargetBuffer.clear();  // never written twice, even when writing fails
  if (!written) {
    Abort(kStatusIoErr, "Cannot write target report " + run.TargetName + ": " + reason);
  }
}

void SeedRandom(Run& run) {
  run.RandomState = run.options.random_seed ? *run.options.random_seed : run.host.TimeOfDay();
}

int RandomPlanet(Run& run, int n) {
  if (n < 1) return 0;
  // splitmix64 steps, with rejection so that every number is equally likely.
  const std::uint64_t range = static_cast<std::uint64_t>(n);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  for (;;) {
    std::uint64_t z = (run.RandomState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    if (z < limit) return static_cast<int>(z % range) + 1;
  }
}

int RunConverter(Host& host, const std::vector<std::string>& args, const RunOptions& options) {
  auto run = std::make_unique<Run>(host);  // the planet tables are large for a stack
  run->options = options;
  bool target_created = false;
  std::string line;
  int status = 0;
  host.PrintLine(kBanner);
  host.PrintLine(kVersionLine);
  try {
    Convert(*run, args, target_created);
    return 0;
  } catch (const RunError& e) {
    status = e.status;
    line = e.line;
  } catch (const RealOverflow& e) {
    status = kStatusDataErr;
    line = e.what();
  }
  if (target_created) {
    // What was converted before the error stays in the target report.
    std::string reason;
    try {
      FlushTarget(*run);
    } catch (const RunError&) {
    }
    host.CloseTarget(reason);
  }
  host.PrintLine(line);
  return status;
}
