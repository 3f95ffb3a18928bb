// The order of a run: the command line, the files, the steps, the ending.
#include "convert/convert.h"

#include <cerrno>
#include <memory>
#include <new>
#include <set>
#include <string_view>

#include "convert/command_line.h"
#include "convert/each.h"
#include "convert/file_names.h"
#include "planets/planets.h"
#include "sections/sections.h"
#include "text/console_text.h"
#include "text/encoding.h"
#include "text/line_ends.h"
#include "text/race_prefix.h"
#include "text/report_shape.h"
#include "text/source_forms.h"

namespace orv {
namespace {

constexpr int kKeyEscape = 27;

// No map holds more than 1000 whole records; a remainder shorter than a
// record is passed over, so 23 bytes more still make a map.
constexpr std::size_t kMaxMapBytes = kMaxPlanets * kMapRecordSize + kMapRecordSize - 1;
constexpr std::size_t kMaxSourceBytes = std::size_t{1} << 30;
static_assert(kMaxSourceBytes <= SourceReport::kMaxBytes, "the report's index holds its offsets");

// The conversion's own state: the files of one run, named from the command
// line and the header line, and the host they are reached through. It is the
// run's outlet too: the steps' target report and random seeds come here.
class Conversion : public RunOutlet {
 public:
  Conversion(Host& host, const ConvertOptions& options) : Io(host), options_(options) {}

  Host& Io;
  std::string SourceName;
  std::string TargetName;
  std::string SourceShown;  // the names as the console gives them ("-" is
  std::string TargetShown;  // "standard input" or "standard output")
  std::string MapName;      // GAME.map, as the console names it
  std::string MapFile;      // the file MapName leads to, through symbolic links
  std::string MapTemp;      // the new map, written beside MapFile before it replaces it
  std::string MapLock;      // the lock a run holds while it owns the map
  // The source report when it is given, already read as a run reads it (a
  // mailbox's message): the source file is then not read, and the bytes are
  // the run's to take.
  MailboxReport* HeldSource = nullptr;

  // A line of a run that goes well; --quiet leaves them out.
  void Say(std::string_view line) {
    if (!options_.Quiet) Io.PrintLine(line);
  }

  const ConvertOptions& Options() const { return options_; }

  [[noreturn]] void TargetFailed(const std::string& reason) const {
    FailWith(kStatusIoErr, "Cannot write target report " + TargetShown + ": " + reason);
  }

  void WriteTarget(std::string_view bytes) override {
    std::string reason;
    if (!Io.AppendTarget(bytes, reason)) TargetFailed(reason);
  }

  std::uint64_t RandomSeed() override {
    return options_.RandomSeed ? *options_.RandomSeed : Io.TimeOfDay();
  }

  void SaveMap(PlanetTables& planets) {
    std::string reason;
    if (!Io.ReplaceFile(MapFile, MapTemp, EncodeMap(planets), reason)) {
      FailWith(kStatusIoErr, "Cannot write map file " + MapName + ": " + reason);
    }
    planets.MarkSaved();
  }

 private:
  ConvertOptions options_;
};

// The console lines of a file that cannot be used, each written here once.
[[noreturn]] void CannotReadSource(const Conversion& c, std::string_view why) {
  FailWith(kStatusIoErr, "Cannot read source report " + c.SourceShown + ": " + std::string(why));
}
[[noreturn]] void CannotReadMap(const Conversion& c, std::string_view why) {
  FailWith(kStatusIoErr, "Cannot read map file " + c.MapName + ": " + std::string(why));
}
[[noreturn]] void UnsafeName(const std::string& name) {
  FailWith(kStatusDataErr, "Unsafe file name in report header: " + EscapeControls(name));
}

// The host's blocks, for the source report's line index.
class HostBlocks final : public BlockSource {
 public:
  explicit HostBlocks(Host& io) : io_(io) {}
  ByteBlock Allocate(std::size_t size) override { return io_.AllocateBlock(size); }

 private:
  Host& io_;
};

[[noreturn]] void Utf16Source(const Conversion& c) {
  FailWith(kStatusDataErr,
           "Source report " + c.SourceName + " is in UTF-16; save it in its original 8-bit form");
}

void ReadSource(Conversion& c, SourceReport& source) {
  HostBlocks blocks(c.Io);
  if (c.HeldSource != nullptr) {
    if (c.HeldSource->Form == SourceForm::kUtf16) Utf16Source(c);
    source.Load(ByteBlock(std::move(c.HeldSource->Bytes)), &blocks);
    return;
  }
  ByteBlock bytes;
  std::string reason;
  switch (c.Io.ReadFileBlock(c.SourceName, {.MaxBytes = kMaxSourceBytes, .RegularOnly = false},
                             bytes, reason)) {
    case Host::ReadResult::kOk: {
      // Read as it reached the player: through mail, an editor, another
      // system's line ends. A report in its own form is loaded as it is.
      // A report with a mark or with changed line ends is mended and read
      // where it stands: a large one is not copied.
      PreparedSource prepared = PrepareSource(bytes.View(), SourceBytes::kInPlace);
      if (prepared.Form == SourceForm::kUtf16) Utf16Source(c);
      if (prepared.Form == SourceForm::kMailbox) {
        FailWith(kStatusUsage, "Source report " + c.SourceName + " is a mailbox of " +
                                   IntText(static_cast<std::int32_t>(prepared.Reports)) +
                                   " turn reports; convert them with --each");
      }
      if (prepared.Bytes) {
        bytes = ByteBlock();  // the source's own bytes are not read again
        // A report taken out of a larger mail message keeps no room it does not use.
        if (prepared.Bytes->capacity() / 2 > prepared.Bytes->size()) {
          prepared.Bytes->shrink_to_fit();
        }
        source.Load(ByteBlock(std::move(*prepared.Bytes)), &blocks);
      } else {
        if (prepared.DoubledReturns) {
          // Bytes only lent to the run (by the library's caller) are mended
          // in a copy of their own.
          if (bytes.IsLent()) bytes = ByteBlock(std::string(bytes.View()));
          const std::size_t from = prepared.Read.From;
          bytes.resize(from + MendDoubledReturns(bytes.data() + from, bytes.size() - from));
        }
        source.Load(std::move(bytes), &blocks, prepared.Read);
      }
      return;
    }
    case Host::ReadResult::kMissing:
    case Host::ReadResult::kCannotOpen:
    case Host::ReadResult::kNotRegular:
      Fail(2);
    case Host::ReadResult::kTooLarge:
      CannotReadSource(c, "larger than 1 GiB");
    case Host::ReadResult::kError:
      CannotReadSource(c, reason);
  }
}

// The map's name and the names of its own files, from the game's name.
void NameMapFiles(Conversion& c, const Run& run) {
  const std::string game(run.GameName.View());
  if (HasUnsafeCharacter(game) || IsDeviceName(game)) UnsafeName(game);
  c.MapName = game + ".map";
  // A map that is a symbolic link stays one: the file it leads to is
  // replaced, in its own folder, and its lock is taken there too, so that
  // every folder that shares the map shares the lock.
  c.MapFile = c.Io.ResolveLinks(c.MapName);
  c.MapTemp = c.MapFile + std::string(kTempSuffix);
  c.MapLock = c.MapFile + std::string(kLockSuffix);
}

// The target's name: the one the command line gives, or one made up from
// the race and the turn.
void NameTarget(Conversion& c, const Run& run, const std::vector<std::string>& args) {
  if (args.size() >= 2) {
    c.TargetName = args[1];
    c.TargetShown = TargetShownName(c.TargetName);
    return;
  }
  const std::string prefix = RacePrefix(run.RaceName.View());
  c.TargetName = MadeUpTargetName(prefix, run.TurnNumber);
  // The race "NUL.x" makes "NUL.x000.rep", which Windows takes for NUL.
  if (HasUnsafeCharacter(prefix) || IsDeviceName(c.TargetName)) UnsafeName(prefix);
  c.TargetShown = c.TargetName;
}

// Makes sure that the target can overwrite neither the source report nor
// the map or one of its own files nor another player's report, and that the
// map's files are not the source. Names are compared by the places they lead
// to, so that "./Alpha.map" or a link to it is the map even before the map
// exists.
void CheckNothingOverwritten(Conversion& c) {
  struct Input {
    const std::string* Name;   // the name the run uses
    const std::string* Shown;  // the name the console line gives
  };
  // The standard input and output are no names here: a file called "-"
  // is neither of them, and is not looked at.
  const bool source_named = c.SourceName != kStandardStream;
  const std::string source_file = source_named ? c.Io.ResolveLinks(c.SourceName) : std::string();
  const Input inputs[] = {{&source_file, &c.SourceName},
                          {&c.MapFile, &c.MapName},
                          {&c.MapTemp, &c.MapTemp},
                          {&c.MapLock, &c.MapLock}};
  for (const Input& input : inputs) {
    if (c.TargetName == kStandardStream || (input.Name == &source_file && !source_named)) continue;
    if (c.TargetName == *input.Shown || c.Io.SamePlace(c.TargetName, *input.Name)) {
      FailWith(kStatusUsage, "Target report would overwrite " + *input.Shown);
    }
  }
  // Standard output is no file that could hold a report.
  if (c.TargetName != kStandardStream && IsPlayersReport(c.Io, c.TargetName)) {
    FailWith(kStatusUsage, "Target report would overwrite " + c.TargetName);
  }
  for (const std::string* written : {&c.MapFile, &c.MapTemp, &c.MapLock}) {
    if (source_named && c.Io.SamePlace(c.SourceName, *written)) {
      FailWith(kStatusUsage, "Map file would overwrite " + c.SourceName);
    }
  }
}

// A name the program makes is easy to foresee: a link planted there must
// not send the report into a file elsewhere. A name the user gives is used
// as it stands. Nor may anything but a file stand there: a FIFO would hold
// the run, and with it the map's lock, until someone opened it for reading.
void CheckMadeUpTarget(Conversion& c) {
  const Host::EntryType target = c.Io.Lookup(c.TargetName);
  if (target == Host::EntryType::kLink) {
    c.TargetFailed(
        "it is a symbolic link; name the target as the second argument to write through it");
  }
  if (target == Host::EntryType::kDirectory || target == Host::EntryType::kOther) {
    c.TargetFailed("not a regular file");
  }
}

// A map that is a link leads to a regular file, never to a place where the
// run would create one (and its lock and temporary file) outside this
// folder, nor to a directory or a device, beside which the run would make
// its lock. (A link the host cannot follow leads nowhere either.) All this
// before the lock is taken.
void CheckMapLink(Conversion& c) {
  if (c.Io.Lookup(c.MapName) != Host::EntryType::kLink) return;
  switch (c.MapFile == c.MapName ? Host::EntryType::kNone : c.Io.Lookup(c.MapFile)) {
    case Host::EntryType::kRegular:
      return;
    case Host::EntryType::kNone:
      CannotReadMap(c, "it is a symbolic link to a file that does not exist");
    case Host::EntryType::kDirectory:
      CannotReadMap(c, SystemReason(EISDIR));
    case Host::EntryType::kLink:
      CannotReadMap(c, SystemReason(ELOOP));
    case Host::EntryType::kOther:
      CannotReadMap(c, "not a regular file");
  }
}

// Names the map, its own files and the target report, and checks them all
// before anything is created.
void NameFiles(Conversion& c, const Run& run, const std::vector<std::string>& args) {
  NameMapFiles(c, run);
  NameTarget(c, run, args);
  CheckNothingOverwritten(c);
  if (args.size() < 2) CheckMadeUpTarget(c);
  CheckMapLink(c);
}

// Runs on one game take turns: the map is owned from before it is read or
// built until its replacement is in place or the run ends.
void LockMap(Conversion& c) {
  std::string reason;
  Host::LockResult result = c.Io.LockFile(c.MapLock, false, reason);
  if (result == Host::LockResult::kBusy) {
    c.Say("Waiting for another run on " + c.MapName);
    result = c.Io.LockFile(c.MapLock, true, reason);
  }
  // kUnavailable: a folder this run may not write to gets no lock; the run
  // cannot change the map there, and the map it reads is always whole.
  if (result == Host::LockResult::kError || result == Host::LockResult::kBusy) {
    FailWith(kStatusIoErr,
             "Cannot lock map file " + c.MapName + " with " + c.MapLock + ": " + reason);
  }
  if (result == Host::LockResult::kNoLocks) {
    c.Say("Cannot lock " + c.MapName + " here (" + reason +
          "); runs at the same time on this game are not kept apart");
  }
}

// For a report of a turn other than 0, the player is told that there is no
// map and asked for a key press, unless --map-prompt answered beforehand;
// ESC, or "stop", ends the run (code 4).
void AskBeforeBuilding(Conversion& c) {
  // A report in the wrong folder finds no map: the player is told which.
  const std::string no_map =
      "No map file " + c.MapName + " yet: the map is built from this report.";
  const MapPrompt answer = c.Options().Prompt;
  if (answer != MapPrompt::kAsk) {
    c.Say(no_map);
    if (answer == MapPrompt::kStop) Fail(4);
    return;
  }
  // A prompt is never silent: -q leaves its lines out only where no one
  // waits on it at a terminal.
  const bool shown = !c.Options().Quiet || c.Io.KeyFromTerminal();
  if (shown) {
    c.Io.PrintLine(no_map);
    c.Io.PrintLine("It is recommended to use the 0-turn's report for this.");
    c.Io.PrintLine("To stop and switch reports now press ESC");
  }
  if (c.Io.ReadKey() == kKeyEscape) Fail(4);
}

// A new map from the report's planet lists, saved at once.
void BuildMap(Conversion& c, Run& run) {
  c.Say("Getting planet positions");
  const bool turn_zero = run.TurnNumber == 0;
  if (!turn_zero) AskBeforeBuilding(c);
  BuildPlanetTables(run.Source, turn_zero, run.Planets);
  c.SaveMap(run.Planets);
}

// Loads or builds the planet tables. True when the map file as it now
// stands holds a part record at its end, which the tables do not keep.
bool MakePlanetTables(Conversion& c, Run& run) {
  std::string bytes, reason;
  switch (
      c.Io.ReadFile(c.MapFile, {.MaxBytes = kMaxMapBytes, .RegularOnly = true}, bytes, reason)) {
    case Host::ReadResult::kMissing:
      BuildMap(c, run);
      return false;
    case Host::ReadResult::kOk:
      LoadPlanetTables(run.Source, bytes, run.Planets);
      return bytes.size() % kMapRecordSize != 0;
    case Host::ReadResult::kTooLarge:
      FailWith(kStatusDataErr, std::string(kTooManyPlanets));
    case Host::ReadResult::kNotRegular:
      CannotReadMap(c, "not a regular file");
    case Host::ReadResult::kCannotOpen:
    case Host::ReadResult::kError:
      CannotReadMap(c, reason);
  }
  return false;
}

// The conversion from the command line to "All done"; a failure throws.
void ConvertOrFail(Conversion& c, Run& run, const std::vector<std::string>& args) {
  if (args.empty()) Fail(1);
  c.SourceName = args[0];
  c.SourceShown = SourceShownName(c.SourceName);
  ReadSource(c, run.Source);
  run.Planets.Clear();
  {
    const FoundLine line = FindHeaderLine(run.Source);
    if (!line) {
      // "orv2kvar *.rep" takes up the reports it wrote before, too.
      run.Source.Rewind();
      const std::string_view first = run.Source.NextLine();
      if (IsConvertedReportStart(first, run.Source.NextLine())) {
        c.Say(c.SourceShown + " is already a converted report");
      }
      Fail(3);
    }
    const ReportHeader header = ReadHeaderWords(*line);
    run.RaceName.Assign(header.Race);
    run.GameName.Assign(header.Game);
    run.TurnNumber = header.Turn;
  }
  NameFiles(c, run, args);

  LockMap(c);
  const bool part_record = MakePlanetTables(c, run);

  std::string reason;
  if (!c.Io.CreateTarget(c.TargetName, args.size() >= 2, reason)) c.TargetFailed(reason);

  for (const StepEntry& step : kSteps) RunStep(run, step);

  FlushTarget(run);
  if (!c.Io.CloseTarget(reason)) c.TargetFailed(reason);
  // A map that this run left as it was is not written again: nothing
  // changed, so there is nothing to make durable. A part record at the end
  // of a loaded map is dropped by writing it.
  if (part_record || run.Planets.RecordsChanged()) c.SaveMap(run.Planets);
  c.Io.UnlockFile();
  for (std::int16_t k = 1; k <= run.Planets.Count(); ++k) {
    if (!run.Planets.Seen(k)) c.Say(IntText(k));
  }
  c.Say("All done, result in " + c.TargetShown);
}

// The lines of --help after the banner and the usage line.
constexpr std::string_view kHelpLines[] = {
    "  <rep.rep>     the turn report to convert, in the 3.5x/VX layout (not one",
    "                converted already); only read",
    "  <outrep.rep>  the report to write, in the KVAR layout; without it the name",
    "                is the race's first five letters, the turn in three digits",
    "                and .rep. A name starting with - is written ./-x (or after --);",
    "                nothing may follow it",
    "  -             as <rep.rep>: standard input; as <outrep.rep>: standard output,",
    "                the console lines then going to standard error (./- is a file)",
    "GAME.map in the current directory is the game's map (GAME being the game's",
    "name in the report's header): built on the game's first run, read and",
    "brought up to date by every complete run.",
    "  orv2kvar --help      this text",
    "  orv2kvar --version   the version",
    "Options, before <rep.rep>:",
    "  -C DIR, --directory=DIR  run in folder DIR, as if started there: the map,",
    "                the made-up target and relative names are taken in it",
    "  --seed N      draw the random planet numbers from N (0 to 4294967295), not",
    "                from the clock: one report, map and seed, one target",
    "  --map-prompt=ask|build|stop  when a report of a later turn finds no map:",
    "                ask for a key as always (ESC stops), build the map from it, or",
    "                stop as ESC does; build and stop read no key",
    "  -q, --quiet   print nothing but the line of a failure (and the map prompt,",
    "                when it waits on a key at a terminal)",
    "  --each FILE...  in place of <rep.rep> [<outrep.rep>]: convert the reports",
    "                of every FILE (a mailbox's messages too) one after the other,",
    "                each game's turns lower first, each to its made-up name; a",
    "                report that fails stops its game",
    "  --            end of the options: every argument after it is a name",
    "Console messages and exit statuses: see " ORV_MANUAL ".",
};

// A report found among the FILEs of --each.
struct FoundReport {
  std::size_t File;         // its FILE's place among them
  std::size_t Message = 0;  // its message's number in a mailbox (from 1); 0 in a file of its own
  ReportKey Key;            // no game: the file cannot be read as a report, and fails so
  // The report as reading its file gave it, for a mailbox's message and a
  // file that cannot be read again; none when the run reads the file itself.
  std::optional<MailboxReport> Held;
  // How the run ends, for a file that could be read only once and failed.
  std::optional<RunError> Failed;
};

// Adds to `reports` the reports of bytes read from `file`: one for each
// message of a mailbox, or one for the file; false when they hold none.
// `hold` keeps a plain file's report too, for a file that cannot be read
// again (a pipe).
bool AddReportsOf(ByteBlock& bytes, std::size_t place, bool hold,
                  std::vector<FoundReport>& reports) {
  std::vector<MailboxReport> messages = FindReportsInMailbox(bytes.View());
  if (!messages.empty()) {
    bytes = ByteBlock();
    for (MailboxReport& message : messages) {
      ReportKey key;
      if (message.Form != SourceForm::kUtf16) {
        if (const std::optional<ReportHeader> header = FindReportHeader(message.Bytes)) {
          key = {header->Game, header->Turn};
        }
      }
      const std::size_t number = message.Message;
      reports.push_back({place, number, std::move(key), std::move(message), std::nullopt});
    }
    return true;
  }
  // A mailbox that holds no report is read as a plain file is.
  PreparedSource prepared = PrepareSource(bytes.View());
  if (prepared.Form == SourceForm::kUtf16) {
    std::optional<MailboxReport> held;
    if (hold) held = MailboxReport{0, SourceForm::kUtf16, {}};
    reports.push_back({place, 0, {}, std::move(held), std::nullopt});
    return true;
  }
  const std::string_view text = prepared.Bytes ? std::string_view(*prepared.Bytes) : bytes.View();
  const std::optional<ReportHeader> header = FindReportHeader(text);
  if (!header) return false;
  std::optional<MailboxReport> held;
  if (hold) {
    held = MailboxReport{0, prepared.Form,
                         prepared.Bytes ? std::move(*prepared.Bytes) : std::string(text)};
  }
  reports.push_back({place, 0, {header->Game, header->Turn}, std::move(held), std::nullopt});
  return true;
}

// Adds the reports that `file` holds to `reports`: false when it holds none.
// A regular file is read again by its run; what cannot be read again (a
// pipe) is held as it was read. A file that cannot be read, or is in
// UTF-16, counts as one report, whose run then fails as a run alone on it
// fails; so does a mailbox's message whose report is in UTF-16.
bool FindReports(Host& host, const std::string& file, std::size_t place,
                 std::vector<FoundReport>& reports) {
  ByteBlock bytes;
  std::string reason;
  Host::ReadResult read =
      host.ReadFileBlock(file, {.MaxBytes = kMaxSourceBytes, .RegularOnly = true}, bytes, reason);
  if (read == Host::ReadResult::kOk) return AddReportsOf(bytes, place, false, reports);
  if (read != Host::ReadResult::kNotRegular) {
    reports.push_back({place, 0, {}, std::nullopt, std::nullopt});
    return true;
  }
  read =
      host.ReadFileBlock(file, {.MaxBytes = kMaxSourceBytes, .RegularOnly = false}, bytes, reason);
  if (read == Host::ReadResult::kOk) return AddReportsOf(bytes, place, true, reports);
  // Read once, it fails here as its run would.
  const std::string cannot_read = "Cannot read source report " + SourceShownName(file) + ": ";
  RunError failure{2, FailText(2)};
  if (read == Host::ReadResult::kTooLarge)
    failure = {kStatusIoErr, cannot_read + "larger than 1 GiB"};
  if (read == Host::ReadResult::kError) failure = {kStatusIoErr, cannot_read + reason};
  reports.push_back({place, 0, {}, std::nullopt, std::move(failure)});
  return true;
}

// Runs `body`, which may make `run`, and ends it as every run ends. On a
// failure what was converted before it stays in the target report, the
// target is closed, the lock given back and the failure's line printed
// (`out_of_memory` when memory ran out: made while there was memory for it).
// Returns the exit status.
template <typename Body>
int Guarded(Host& host, std::unique_ptr<Run>& run, const std::string& out_of_memory, Body&& body) {
  std::string line;
  int status = 0;
  try {
    body();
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
    line = out_of_memory;
  }
  // Before the target is created nothing is buffered, and closing a target
  // that is not open, or is closed already, does nothing.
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

// What the command line asks before any file is read: a usage error ends
// the run, the folders are entered in order.
void EnterDirectories(Host& host, const CommandLine& command) {
  // A usage error in the words after an option-like source is told once
  // that source is known to be a file.
  const bool usage_error = command.What == CommandLine::Action::kUsageError;
  if (usage_error && !command.SourceMayBeOption) FailWith(kStatusUsage, command.Error);
  std::string reason;
  for (const std::string& folder : command.Directories) {
    if (!host.EnterDirectory(folder, reason)) {
      FailWith(kStatusNoInput, "Cannot enter directory " + folder + ": " + reason);
    }
  }
  // "-x" is a file when there is one of that name, as it always was.
  if (command.SourceMayBeOption && host.Lookup(command.Files[0]) == Host::EntryType::kNone) {
    FailWith(kStatusUsage, UnknownOptionText(command.Files[0]));
  }
  if (usage_error) FailWith(kStatusUsage, command.Error);
}

// One conversion as a run alone on `files` converts (after its banner), of
// the report `held` when it is given in place of the source's own bytes.
int ConvertAlone(Host& host, const std::vector<std::string>& files, const ConvertOptions& options,
                 MailboxReport* held) {
  Conversion conversion(host, options);
  conversion.HeldSource = held;
  std::unique_ptr<Run> run;
  const std::string out_of_memory =
      files.empty() ? "Out of memory"
                    : "Out of memory while converting " + SourceShownName(files[0]);
  return Guarded(host, run, out_of_memory, [&] {
    run = std::make_unique<Run>(conversion);  // the planet tables are large for a stack
    ConvertOrFail(conversion, *run, files);
  });
}

// --each: the reports of every FILE, converted one after the other in the
// order of OrderReports, each as a run alone on its file converts it.
int ConvertEach(Host& host, const CommandLine& command, const ConvertOptions& options) {
  std::vector<FoundReport> reports;
  std::unique_ptr<Run> no_run;
  const int listed = Guarded(host, no_run, "Out of memory", [&] {
    if (command.Files.empty()) {
      FailWith(kStatusUsage,
               "Option --each needs the report files to convert; see orv2kvar --help");
    }
    for (const std::string& file : command.Files) {
      if (file == kStandardStream) {
        FailWith(kStatusUsage,
                 "Standard input cannot be one of the --each reports; name the files (./- is a "
                 "file)");
      }
    }
    EnterDirectories(host, command);
    for (std::size_t i = 0; i < command.Files.size(); ++i) {
      if (!FindReports(host, command.Files[i], i, reports)) {
        host.PrintLine("Passed over " + command.Files[i] + ": no source report in it");
      }
    }
  });
  if (listed != 0) return listed;

  std::vector<ReportKey> keys;
  for (const FoundReport& report : reports) keys.push_back(report.Key);
  const auto say = [&](std::string_view line) {
    if (!options.Quiet) host.PrintLine(line);
  };
  std::set<std::string> failed_games;
  int status = 0;
  std::size_t converted = 0;
  for (const std::size_t k : OrderReports(keys)) {
    FoundReport& report = reports[k];
    const std::string& file = command.Files[report.File];
    std::string name = file;
    if (report.Message != 0) name += ", message " + std::to_string(report.Message);
    say("== " + name);
    if (report.Key.Game && failed_games.contains(*report.Key.Game)) {
      host.PrintLine("Not converted " + name + ": an earlier report of game " +
                     EscapeControls(*report.Key.Game) + " failed");
      continue;
    }
    int run_status = 0;
    if (report.Failed) {
      host.PrintLine(report.Failed->Line);
      run_status = report.Failed->Status;
    } else {
      run_status = ConvertAlone(host, {file}, options, report.Held ? &*report.Held : nullptr);
    }
    if (run_status == 0) {
      ++converted;
    } else {
      if (status == 0) status = run_status;
      if (report.Key.Game) failed_games.insert(*report.Key.Game);
    }
  }
  say("Converted " + std::to_string(converted) + " of " + std::to_string(reports.size()) +
      " reports");
  return status;
}

}  // namespace

int ConvertCommand(Host& host, const CommandLine& command, const ConvertOptions& options) {
  ConvertOptions run_options = options;
  if (command.RandomSeed) run_options.RandomSeed = command.RandomSeed;
  if (command.Prompt) run_options.Prompt = *command.Prompt;
  run_options.Quiet = options.Quiet || command.Quiet;
  const std::vector<std::string>& files = command.Files;
  // The target on the standard output has it to itself.
  if (!command.Each && files.size() >= 2 && files[1] == kStandardStream) {
    host.ConsoleToErrorStream();
  }
  const bool asked =
      command.What == CommandLine::Action::kHelp || command.What == CommandLine::Action::kVersion;
  if (!run_options.Quiet || asked) {
    host.PrintLine(kBanner);
    host.PrintLine(kVersionLine);
  }
  if (command.What == CommandLine::Action::kVersion) return 0;
  if (command.What == CommandLine::Action::kHelp) {
    host.PrintLine(FailText(1));
    for (std::string_view help : kHelpLines) host.PrintLine(help);
    return 0;
  }
  if (command.Each && command.What != CommandLine::Action::kUsageError) {
    return ConvertEach(host, command, run_options);
  }
  std::unique_ptr<Run> no_run;
  const int status =
      Guarded(host, no_run, "Out of memory", [&] { EnterDirectories(host, command); });
  if (status != 0) return status;
  return ConvertAlone(host, files, run_options, nullptr);
}

}  // namespace orv
