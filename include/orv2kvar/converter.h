// orv2kvar as a library: one turn report converted in memory.
//
// ConvertReport does what one run of the command line does, with no file
// touched: the source report's bytes, the game's map (when there is one yet),
// the key pressed at the map prompt and a seed go in; the console lines, the
// exit status, the target report's bytes and the map's new bytes come out.
// The same request gives the same result, byte for byte, on every platform
// once a seed is fixed. Each call stands alone; calls in several threads at
// once are fine.
//
// Errors are not thrown: a source the converter cannot take ends the run as
// it ends the command line, with one console line (the last) and a non-zero
// status; the statuses are those of the manual page, orv2kvar(1). Only
// running out of memory outside the run throws (std::bad_alloc).
//
// Example: converting turn 1 of the game Alpha, whose map the turn-0 run made.
//
//   orv2kvar::ConvertRequest request;
//   request.Source = ReadWholeFile("turn1.rep");
//   request.Map = ReadWholeFile("Alpha.map");  // left unset on the first run
//   request.Seed = 7;                          // the same target every time
//   orv2kvar::ConvertResult result = orv2kvar::ConvertReport(request);
//   for (const std::string& line : result.Console) std::cout << line << '\n';
//   if (result.Target) WriteWholeFile(result.TargetName, *result.Target);  // "Human001.rep"
//   if (result.Map) WriteWholeFile(result.MapName, *result.Map);           // "Alpha.map"
//   return result.Status;  // 0: "All done, result in Human001.rep"
//
// ORV2KVAR_VERSION_STRING and the other macros of <orv2kvar/version.h> give
// the version this header belongs to, Version() that of the library linked.
#pragma once

#include <orv2kvar/version.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the library exports: the calls below and nothing else (it is built
// with every other symbol hidden). ORV2KVAR_BUILDING is defined while the
// library itself is compiled.
#if defined(_WIN32) || defined(__CYGWIN__)
#if ORV2KVAR_SHARED && defined(ORV2KVAR_BUILDING)
#define ORV2KVAR_API __declspec(dllexport)
#elif ORV2KVAR_SHARED
#define ORV2KVAR_API __declspec(dllimport)
#else
#define ORV2KVAR_API
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define ORV2KVAR_API __attribute__((visibility("default")))
#else
#define ORV2KVAR_API
#endif

namespace orv2kvar {

// How a run ended: the exit status the command line gives for it, listed with
// every console line in the manual page, orv2kvar(1); the statuses of the
// command line alone (1, 2 and 66: no source named or found, no folder) do
// not occur here. Compare a result's with these names or with the numbers.
enum ExitStatus : int {
  kDone = 0,                   // "All done, result in NAME"
  kNoHeader = 3,               // "Normal report header not found ..."
  kStopped = 4,                // "Ok": ESC at the map prompt, nothing written
  kPlanetNotOnMap = 41,        // "Problem #41": a battle, bombing or production row
  kNoBombingsColumns = 42,     // "Problem #42"
  kUsageError = 64,            // a name that would overwrite another file
  kDataError = 65,             // an unsafe name, UTF-16, too many planets, ...
  kNoRoutesColumns = 72,       // "Problem #72": routes or production
  kIoError = 74,               // out of memory
  kNoStatusTable = 99,         // "Problem #99"
  kNoMapDashes = 100,          // "Problem #100": the text map's lines of dashes
  kNoVoteStatusTable = 103,    // "Problem #103"
  kNoShipTypesColumns = 104,   // "Problem #104"
  kNoIncomingColumns = 106,    // "Problem #106"
  kNoPlanetListColumns = 107,  // "Problem #107"
  kNoGroupTables = 108,        // "Problem #108"
  kMapIncorrect = 201,         // "Map incorrect; ..."
};

// The byte of the ESC key: at the map prompt it stops the run (status 4).
inline constexpr unsigned char kEscape = 27;

// How a run answers the map prompt, which it shows when it must build the
// map from a report of a later turn.
enum class MapPrompt {
  kAsk,    // the prompt is shown and Key read
  kBuild,  // the map is built, as any key but kEscape does
  kStop,   // the run stops (status 4), as kEscape does
};

struct ConvertRequest {
  // The source report's bytes, in the 3.5x/VX layout.
  std::string Source;
  // The bytes of the game's map file (GAME.map, GAME being the game's name in
  // the report's header). None: the game has no map yet, and the run builds
  // one, asking first (see Key) unless the report is of turn 0.
  std::optional<std::string> Map;
  // The key pressed at the map prompt, which a run shows when it must build
  // the map from a report of a later turn: kEscape stops the run, any other
  // key goes on. None: input has ended, which goes on too.
  std::optional<unsigned char> Key;
  // kBuild and kStop answer the prompt beforehand: the console says that
  // there is no map, without the prompt's two lines, and Key is not read.
  MapPrompt Prompt = MapPrompt::kAsk;
  // Seeds the random planet numbers of the own groups that the report gives
  // no planet. None: the time of day seeds them, as on the command line, and
  // two calls may give two targets.
  std::optional<std::uint32_t> Seed;
  // The names the command line would be given: the source report (which the
  // console lines name) and the target report, a file name without folders.
  // No TargetName: the run makes it from the race and the turn, as the
  // command line does ("Human001.rep").
  std::string SourceName = "source.rep";
  std::optional<std::string> TargetName;
};

struct ConvertResult {
  // The console lines in order, without line ends; the last says how the
  // run ended ("All done, result in Human001.rep", "File not found", ...).
  std::vector<std::string> Console;
  // The exit status: kDone (0) for a complete conversion.
  ExitStatus Status = kDone;
  // The target report's name and bytes. No Target: the run stopped before
  // creating it. A run that stops later keeps what it converted by then, as
  // the command line's target file does.
  std::string TargetName;
  std::optional<std::string> Target;
  // The map file's name and new bytes, when the run wrote one. No Map: the
  // map it was given stayed as it was, or the run stopped early; keep the
  // map there is.
  std::string MapName;
  std::optional<std::string> Map;
  // True when the run showed the map prompt and read Key.
  bool KeyRead = false;
};

// Converts one report as described at the top of this file.
ORV2KVAR_API ConvertResult ConvertReport(const ConvertRequest& request);

// The version of the library linked, "1.21.0": ORV2KVAR_VERSION_STRING as it
// was when the library was built.
ORV2KVAR_API const char* Version() noexcept;

}  // namespace orv2kvar
