// The state of one run, and the ways a run ends early.
//
// One Run is made per conversion and handed by reference to every step; the
// steps keep nothing of their own. A step ends the run through Fail, which
// throws RunError; the conversion catches it, keeps what was written to the
// target report, prints the error's console line and returns its exit status.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/planet_tables.h"
#include "core/version.h"
#include "text/report.h"
#include "text/text.h"

namespace orv {

inline constexpr std::string_view kBanner = "Rep-converter Orvane v3.5x/VX -> Orvane KVAR";
inline constexpr std::string_view kVersionLine =
    "Version " ORV_VERSION ", free software by the orv2kvar developers";
inline constexpr std::string_view kAuthor = "the orv2kvar developers";

// Exit statuses of errors that have no code of the report layout.
inline constexpr int kStatusUsage = 64;    // the target would overwrite an input
inline constexpr int kStatusDataErr = 65;  // a report or map the converter cannot hold
inline constexpr int kStatusIoErr = 74;    // a file could not be read or written

// Ends a run: the console line to print and the exit status.
struct RunError {
  int Status;
  std::string Line;
};

// The console line of a Fail code. Example: FailText(41) -> "Problem #41".
std::string FailText(int code);

// Ends the run with the code's console line; the code is the exit status.
[[noreturn]] void Fail(int code);
// Ends the run with a console line of its own and an exit status of its own,
// for the errors that have no code of the report layout (files, limits).
[[noreturn]] void FailWith(int status, std::string line);

struct RunOptions {
  // When set, seeds the random planet numbers of own group tables instead of
  // the time of day, so that a test sees a fixed sequence.
  std::optional<std::uint32_t> RandomSeed;
};

struct Run {
  explicit Run(Host& io) : Io(io) {}

  Host& Io;            // the console and the files
  RunOptions Options;  // set by the caller before the run

  // Filled by the driver from the command line and the header line.
  std::string SourceName;
  std::string TargetName;
  std::string MapName;          // GAME.map, as the console names it
  std::string MapFile;          // the file MapName leads to, through symbolic links
  std::string MapTemp;          // the new map, written beside MapFile before it replaces it
  std::string MapLock;          // the lock a run holds while it owns the map
  SourceReport Source;          // the source report, read by every step
  Text GameName;                // header word 3
  Text RaceName;                // header word 8
  std::int16_t TurnNumber = 0;  // header word 5

  // Shared line buffers: CurrentLine is what a step read last, FoundLine
  // what a search returned to it; Words holds the words of the line split last.
  Text CurrentLine;
  Text FoundLine;
  WordList Words;

  // Set by the header step.
  std::int16_t PlayerCount = 0;  // read by the vote and status step
  std::int16_t SourceSize = 0;   // read by the unidentified groups step
  std::int16_t TargetSize = 0;   // read by the map window step

  // Filled by BuildMap or LoadMap, updated by the planet lists step, saved at the end.
  PlanetTables Planets;

  // The generator of random planet numbers (own group tables).
  std::uint64_t RandomState = 0;

  // The target report, buffered; see WriteLine. The one buffer of the
  // target for the whole run: it keeps its room from flush to flush.
  std::string TargetBuffer;
};

// Appends one line and its CR LF to the target report.
void WriteLine(Run& run, std::string_view line);
// Appends one line made of `parts`, one after the other, and its CR LF: a
// line built of pieces goes straight into the target buffer.
void WriteLine(Run& run, std::initializer_list<std::string_view> parts);
// Writes what is buffered to the target report.
void FlushTarget(Run& run);

// Writes a console line.
inline void Say(Run& run, std::string_view line) { run.Io.PrintLine(line); }

// Seeds the random planet numbers: with the fixed seed of the options, or
// from the time of day.
void SeedRandom(Run& run);
// A number from 1 to n, each equally likely; 0 when n is below 1.
int RandomPlanet(Run& run, int n);

}  // namespace orv
