// The state of one run, and the ways a run ends early.
//
// One Run is made per conversion and handed by reference to every step; the
// steps keep nothing of their own. A step ends the run through Fail, which
// throws RunError; the conversion catches it, keeps what was written to the
// target report, prints the error's console line and returns its exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/planet_tables.h"
#include "text/report.h"
#include "text/text.h"

namespace orv {

inline constexpr std::string_view kAuthor = "the orv2kvar developers";

// Exit statuses of errors that have no code of the report layout.
inline constexpr int kStatusUsage = 64;    // a wrong command line, or a target that
                                           // would overwrite an input
inline constexpr int kStatusDataErr = 65;  // a report or map the converter cannot hold
inline constexpr int kStatusNoInput = 66;  // the folder to run in cannot be entered
inline constexpr int kStatusIoErr = 74;    // a file or the console could not be read or written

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

// Where a run's target report goes and where its random numbers come from:
// the conversion puts its host behind this, so that the steps reach nothing
// outside the run but through it.
class RunOutlet {
 public:
  virtual ~RunOutlet() = default;
  // Takes the next block of the target report, in order; ends the run
  // (FailWith) when it cannot be written.
  virtual void WriteTarget(std::string_view bytes) = 0;
  // A seed for the random planet numbers of one own group table.
  virtual std::uint64_t RandomSeed() = 0;
};

struct Run {
  explicit Run(RunOutlet& outlet) : Outlet(outlet) {}

  RunOutlet& Outlet;  // the target report and the seeds

  SourceReport Source;          // the source report, read by every step
  Text GameName;                // header word 3
  Text RaceName;                // header word 8
  std::int16_t TurnNumber = 0;  // header word 5

  // Set by the header step.
  // The rows of the target's status table: one for each player row of the
  // source's and the one for unidentified races (SourcePlayerRows). Read by
  // the vote and status step.
  std::int16_t PlayerCount = 0;
  std::int16_t SourceSize = 0;  // read by the unidentified groups step
  std::int16_t TargetSize = 0;  // read by the map window step

  // Built or loaded before the steps, updated by the planet lists step.
  PlanetTables Planets;

  // The generator of random planet numbers (own group tables).
  std::uint64_t RandomState = 0;

  // The target report, buffered; see WriteLine. The one buffer of the
  // target for the whole run: its first TargetBuffered bytes are the lines not
  // yet handed on; its room is made once (it only grows, for a line longer
  // than it has room for) and kept from flush to flush. It is handed on in
  // whole 64 KiB blocks, what is past the last whole block kept for the
  // next; FlushTarget hands on the rest.
  std::string TargetBuffer;
  std::size_t TargetBuffered = 0;
};

// The player rows of the source's status table, as the header step counted
// them: PlayerCount without the target's row for unidentified races.
inline int SourcePlayerRows(const Run& run) { return run.PlayerCount - 1; }

// Appends one line and its CR LF to the target report.
void WriteLine(Run& run, std::string_view line);
// Appends one line made of `parts`, one after the other, and its CR LF: a
// line built of pieces goes straight into the target buffer.
void WriteLine(Run& run, std::initializer_list<std::string_view> parts);

// A line of up to kMaxParts parts, gathered before it is written: for a row
// converter that makes its line of pieces that stand elsewhere (words of the
// row, fixed texts), so that they are copied once, into the target.
class LineParts {
 public:
  static constexpr std::size_t kMaxParts = 32;

  // One part: where it stands and how long it is. Left uninitialised until
  // it is added, since a row is gathered anew for every line.
  struct Part {
    const char* Data;
    std::size_t Size;
  };

  LineParts& operator<<(std::string_view part) {
    parts_[count_++] = Part{part.data(), part.size()};
    return *this;
  }
  const Part* begin() const { return parts_; }
  const Part* end() const { return parts_ + count_; }

 private:
  Part parts_[kMaxParts];
  std::size_t count_ = 0;
};
void WriteLine(Run& run, const LineParts& parts);
// Hands all that is buffered to the outlet: at the end of the run, or when
// it ends early.
void FlushTarget(Run& run);

// Seeds the random planet numbers from the outlet.
void SeedRandom(Run& run);
// A number from 1 to n, each equally likely; 0 when n is below 1.
int RandomPlanet(Run& run, int n);

}  // namespace orv
