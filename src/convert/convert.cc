// The order of a run: the command line, the files, the steps, the ending.
#include "convert/convert.h"

#include <memory>
#include <new>
#include <string_view>

#include "planets/planets.h"
#include "sections/sections.h"

namespace orv {
namespace {

constexpr std::size_t kTargetRacePrefix = 5;

// No map holds more than 1000 whole records; a remainder shorter than a
// record is passed over, so 23 bytes more still make a map.
constexpr std::size_t kMaxMapBytes = kMaxPlanets * kMapRecordSize + kMapRecordSize - 1;
constexpr std::size_t kMaxSourceBytes = std::size_t{1} << 30;
static_assert(kMaxSourceBytes <= SourceReport::kMaxBytes, "the report's index holds its offsets");

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kLockSuffix = ".lock";

// A name taken from the report may not lead out of the current directory,
// hold control characters, or hold a character that some system does not
// allow in a file name: the same report is refused everywhere alike.
bool HasUnsafeCharacter(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) return true;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return true;
  }
  return false;
}

// A name that Windows takes for a device, whatever follows its first ".":
// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case.
bool IsDeviceName(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

void ReadSource(Run& run) {
  std::string bytes, reason;
  switch (run.Io.ReadFile(run.SourceName, {.MaxBytes = kMaxSourceBytes, .RegularOnly = false},
                          bytes, reason)) {
    case Host::ReadResult::kOk:
      run.Source.Load(std::move(bytes));
      return;
    case Host::ReadResult::kMissing:
    case Host::ReadResult::kCannotOpen:
    case Host::ReadResult::kNotRegular:
      Fail(2);
    case Host::ReadResult::kTooLarge:
      FailWith(kStatusIoErr, "Cannot read source report " + run.SourceName + ": larger than 1 GiB");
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

// Names the map, its temporary files and the target report, and makes sure
// that the target can overwrite neither the source report nor the map or one
// of its temporary files, and that the map's files are not the source, before
// anything is created. Names are compared by the places they lead to, so that
// "./Alpha.map" or a link to it is the map even before the map exists.
void NameFiles(Run& run, const std::vector<std::string>& args) {
  const std::string game(run.GameName.view());
  if (HasUnsafeCharacter(game) || IsDeviceName(game)) {
    FailWith(kStatusDataErr, "Unsafe file name in report header: " + game);
  }
  run.MapName = game + ".map";
  // A map that is a symbolic link stays one: the file it leads to is
  // replaced, in its own folder, and its lock is taken there too, so that
  // every folder that shares the map shares the lock.
  run.MapFile = run.Io.ResolveLinks(run.MapName);
  run.MapTemp = run.MapFile + std::string(kTempSuffix);
  run.MapLock = run.MapFile + std::string(kLockSuffix);
  const bool name_made = args.size() < 2;
  if (!name_made) {
    run.TargetName = args[1];
  } else {
    std::string prefix(run.RaceName.view().substr(0, kTargetRacePrefix));
    if (HasUnsafeCharacter(prefix)) {
      FailWith(kStatusDataErr, "Unsafe file name in report header: " + prefix);
    }
    run.TargetName = prefix + PadInt(run.TurnNumber, 3, '0') + ".rep";
  }
  struct Input {
    const std::string* Name;   // the name the run uses
    const std::string* Shown;  // the name the console line gives
  };
  const std::string source_file = run.Io.ResolveLinks(run.SourceName);
  const Input inputs[] = {{&source_file, &run.SourceName},
                          {&run.MapFile, &run.MapName},
                          {&run.MapTemp, &run.MapTemp},
                          {&run.MapLock, &run.MapLock}};
  for (const Input& input : inputs) {
    if (run.TargetName == *input.Shown || run.Io.SamePlace(run.TargetName, *input.Name)) {
      FailWith(kStatusUsage, "Target report would overwrite " + *input.Shown);
    }
  }
  for (const std::string* written : {&run.MapFile, &run.MapTemp, &run.MapLock}) {
    if (run.Io.SamePlace(run.SourceName, *written)) {
      FailWith(kStatusUsage, "Map file would overwrite " + run.SourceName);
    }
  }
  // A name the program makes is easy to foresee: a link planted there must
  // not send the report into a file elsewhere. A name the user gives is
  // used as it stands.
  // Nor may anything but a file stand there: a FIFO would hold the run, and
  // with it the map's lock, until someone opened it for reading.
  const Host::EntryType target = name_made ? run.Io.Lookup(run.TargetName) : Host::EntryType::kNone;
  if (target == Host::EntryType::kLink) {
    FailWith(kStatusIoErr, "Cannot write target report " + run.TargetName +
                               ": it is a symbolic link; name the target as the second argument "
                               "to write through it");
  }
  if (target == Host::EntryType::kDirectory || target == Host::EntryType::kOther) {
    FailWith(kStatusIoErr, "Cannot write target report " + run.TargetName + ": not a regular file");
  }
  // A map that is a link leads to a file, never to a place where the run
  // would create one (and its lock and temporary file) outside this folder.
  // (A link the host cannot follow leads nowhere either.)
  if (run.Io.Lookup(run.MapName) == Host::EntryType::kLink &&
      (run.MapFile == run.MapName || run.Io.Lookup(run.MapFile) == Host::EntryType::kNone)) {
    FailWith(kStatusIoErr, "Cannot read map file " + run.MapName +
                               ": it is a symbolic link to a file that does not exist");
  }
}

// Runs on one game take turns: the map is owned from before it is read or
// built until its replacement is in place or the run ends.
void LockMap(Run& run) {
  std::string reason;
  Host::LockResult result = run.Io.LockFile(run.MapLock, false, reason);
  if (result == Host::LockResult::kBusy) {
    Say(run, "Waiting for another run on " + run.MapName);
    result = run.Io.LockFile(run.MapLock, true, reason);
  }
  // kUnavailable: a folder this run may not write to gets no lock; the run
  // cannot change the map there, and the map it reads is always whole.
  if (result == Host::LockResult::kError || result == Host::LockResult::kBusy) {
    FailWith(kStatusIoErr, "Cannot lock map file " + run.MapName + ": " + reason);
  }
  if (result == Host::LockResult::kNoLocks) {
    Say(run, "Cannot lock " + run.MapName + " here (" + reason +
                 "); runs at the same time on this game are not kept apart");
  }
}

// Loads or builds the planet tables; returns the map file's bytes as they
// now stand (as loaded, or as the builder wrote them).
std::string MakePlanetTables(Run& run) {
  std::string bytes, reason;
  switch (run.Io.ReadFile(run.MapFile, {.MaxBytes = kMaxMapBytes, .RegularOnly = true}, bytes,
                          reason)) {
    case Host::ReadResult::kMissing:
      BuildMap(run);
      return EncodeMap(run.Planets);
    case Host::ReadResult::kOk:
      LoadMap(run, bytes);
      return bytes;
    case Host::ReadResult::kTooLarge:
      FailWith(kStatusDataErr, "Too many planets (at most 1000)");
    case Host::ReadResult::kNotRegular:
      FailWith(kStatusIoErr, "Cannot read map file " + run.MapName + ": not a regular file");
    case Host::ReadResult::kCannotOpen:
    case Host::ReadResult::kError:
      FailWith(kStatusIoErr, "Cannot read map file " + run.MapName + ": " + reason);
  }
  return bytes;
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

  LockMap(run);
  const std::string map_bytes = MakePlanetTables(run);

  std::string reason;
  if (!run.Io.CreateTarget(run.TargetName, args.size() >= 2, reason)) {
    FailWith(kStatusIoErr, "Cannot write target report " + run.TargetName + ": " + reason);
  }
  run.Source.Rewind();
  run.PlayerCount = 0;

  for (Step step : kSteps) step(run);

  FlushTarget(run);
  if (!run.Io.CloseTarget(reason)) {
    FailWith(kStatusIoErr, "Cannot write target report " + run.TargetName + ": " + reason);
  }
  // A map that this run left as it was is not written again: nothing
  // changed, so there is nothing to make durable.
  const std::string new_map_bytes = EncodeMap(run.Planets);
  if (new_map_bytes != map_bytes &&
      !run.Io.ReplaceFile(run.MapFile, run.MapTemp, new_map_bytes, reason)) {
    FailWith(kStatusIoErr, "Cannot write map file " + run.MapName + ": " + reason);
  }
  run.Io.UnlockFile();
  for (int k = 1; k <= run.Planets.PlanetCount; ++k) {
    if (!run.Planets.PlanetSeen[static_cast<std::size_t>(k)]) Say(run, IntText(k));
  }
  Say(run, "All done, result in " + run.TargetName);
}

// The lines of --help after the banner and the usage line.
constexpr std::string_view kHelpLines[] = {
    "  <rep.rep>     the turn report to convert, in the 3.5x/VX layout; only read",
    "  <outrep.rep>  the report to write, in the KVAR layout; without it the name",
    "                is the race's first five letters, the turn in three digits",
    "                and .rep",
    "GAME.map in the current directory is the game's map (GAME being the game's",
    "name in the report's header): built on the game's first run, read and",
    "brought up to date by every complete run.",
    "  orv2kvar --help      this text",
    "  orv2kvar --version   the version",
    "Console messages and exit statuses: see the manual page, orv2kvar(1).",
};

}  // namespace

int RunConverter(Host& host, const std::vector<std::string>& args, const RunOptions& options) {
  std::unique_ptr<Run> run;
  std::string line;
  int status = 0;
  host.PrintLine(kBanner);
  host.PrintLine(kVersionLine);
  if (args.size() == 1 && args[0] == "--version") return 0;
  if (args.size() == 1 && args[0] == "--help") {
    host.PrintLine(FailText(1));
    for (std::string_view help : kHelpLines) host.PrintLine(help);
    return 0;
  }
  // Made while there is memory for it; the short form needs none.
  std::string out_of_memory = "Out of memory";
  try {
    if (!args.empty()) out_of_memory = "Out of memory while converting " + args[0];
    run = std::make_unique<Run>(host);  // the planet tables are large for a stack
    run->Options = options;
    Convert(*run, args);
    return 0;
  } catch (RunError& e) {
    status = e.Status;
    line = std::move(e.Line);
  } catch (const RealOverflow& e) {
    status = kStatusDataErr;
    line = e.what();
  } catch (const std::bad_alloc&) {
    // What the run held is given back by now. The map is as it was loaded,
    // or as it was built, or not made at all.
    status = kStatusIoErr;
    line = std::move(out_of_memory);
  }
  // What was converted before the error stays in the target report. Before
  // the target is created nothing is buffered, and closing a target that is
  // not open, or is closed already, does nothing.
  std::string reason;
  try {
    if (run) FlushTarget(*run);
  } catch (const RunError&) {
  } catch (const std::bad_alloc&) {
  }
  host.CloseTarget(reason);
  host.UnlockFile();
  host.PrintLine(line);
  return status;
}

}  // namespace orv
