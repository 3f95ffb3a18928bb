// The state of one run, and the ways a run ends early.
//
// One Run is made per conversion and handed by reference to every step; the
// steps keep nothing of their own. A step ends the run through Fail, which
// throws RunError; the conversion catches it, keeps what was written to the
// target report, prints the error's console line and returns its exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Writes one line straight into the target buffer, piece by piece, and its
// CR LF: for a row converter that makes its line of pieces that stand
// elsewhere (words of the row, fixed texts), so that each is copied once,
// into the target. The room for a line is taken as the writer is made;
// a piece then costs one test, that it fits that room (only a line longer
// than any line of a report makes more), and its copy: a fixed text's of a
// size known when compiled. A copy never reads past its piece, but may
// write up to kSlack bytes past it, into the room; the next piece or the
// line's end writes over them. End() ends the line; a writer left without
// it writes nothing.
class LineWriter {
 public:
  // Bytes past a piece that its copy may write.
  static constexpr std::size_t kSlack = 16;
  // The target is handed on in whole blocks of this size.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // The room a line takes: the longest line of a report and as much again
  // for what a converter puts beside its pieces, with the pieces' slack
  // and the CR LF past it. The target buffer keeps it past a block.
  static constexpr std::size_t kRoom = 2 * kMaxLineLength + kSlack + 2;

  explicit LineWriter(Run& run) : run_(run) {
    // What is buffered as a line begins is less than a block: the room is
    // made once a run.
    if (run.TargetBuffer.size() - run.TargetBuffered < kRoom) [[unlikely]]
      MakeBuffer();
    char* const data = run.TargetBuffer.data();
    out_ = data + run.TargetBuffered;
    end_ = data + run.TargetBuffer.size() - kSlack - 2;
  }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  LineWriter& operator<<(std::string_view piece) {
    Fit(piece.size());
    out_ = CopyExact(out_, piece.data(), piece.size());
    return *this;
  }
  LineWriter& operator<<(char c) {
    Fit(1);
    *out_++ = c;
    return *this;
  }
  // A fixed text, a string literal: copied at its size, known when compiled.
  template <std::size_t N>
  LineWriter& Fixed(const char (&text)[N]) {
    static_assert(N >= 1 && N - 1 <= kSlack);
    Fit(N - 1);
    std::memcpy(out_, text, N - 1);
    out_ += N - 1;
    return *this;
  }
  // A piece of a text that can be read on from it up to `readable_end` (a
  // word of a row, and the row's end): a piece of up to 16 characters with
  // 16 readable from its start goes in one copy of 16.
  LineWriter& Within(std::string_view piece, const char* readable_end) {
    const std::size_t n = piece.size();
    Fit(n);
    // n - 1 < 16: 1 to 16 characters (an empty piece may stand nowhere).
    if (n - 1 < 16 && readable_end - piece.data() >= 16) {
      std::memcpy(out_, piece.data(), 16);
      out_ += n;
    } else {
      out_ = CopyExact(out_, piece.data(), n);
    }
    return *this;
  }
  // Where a piece of up to `most` bytes that the caller writes itself
  // begins; the caller may write kSlack bytes past it as well. Advance then
  // takes the piece, up to where it ends.
  char* Room(std::size_t most) {
    Fit(most);
    return out_;
  }
  void Advance(char* piece_end) { out_ = piece_end; }
  // Puts the CR LF and hands on the whole blocks buffered, as WriteLine.
  void End() {
    std::memcpy(out_, "\r\n", 2);
    run_.TargetBuffered = static_cast<std::size_t>(out_ + 2 - run_.TargetBuffer.data());
    if (run_.TargetBuffered >= kBlockSize) [[unlikely]]
      HandOnBlocks();
  }

 private:
  // Makes room for `n` more bytes (and the slack and the CR LF) where the
  // line's room has none left.
  void Fit(std::size_t n) {
    if (n > static_cast<std::size_t>(end_ - out_)) [[unlikely]]
      MakeRoom(n);
  }
  void MakeRoom(std::size_t n);
  void MakeBuffer();
  void HandOnBlocks();

  Run& run_;
  char* out_;  // where the next piece goes
  char* end_;  // the end of the room for pieces: the slack and the CR LF past it
};

// Appends one line made of `parts`, one after the other, and its CR LF: a
// line built of pieces goes straight into the target buffer.
void WriteLine(Run& run, std::initializer_list<std::string_view> parts);
// Hands all that is buffered to the outlet: at the end of the run, or when
// it ends early.
void FlushTarget(Run& run);

// Seeds the random planet numbers from the outlet.
void SeedRandom(Run& run);
// A number from 1 to n, each equally likely; 0 when n is below 1.
int RandomPlanet(Run& run, int n);

}  // namespace orv
