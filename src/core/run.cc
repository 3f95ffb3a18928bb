// The run state's ways out and its one writer of target lines.
#include "core/run.h"

#include <algorithm>
#include <cstring>

namespace orv {
namespace {

constexpr std::size_t kTargetBufferSize = LineWriter::kBlockSize;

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

void FailWith(int status, std::string line) { throw RunError{status, std::move(line)}; }

namespace {

// The room one line written by pieces takes, kept past a block.
constexpr std::size_t kLineRoom = LineWriter::kRoom;

// Makes the target buffer's room: for a block and the line or two past it,
// or for `need` bytes where a line is longer. Once a run, but for such a line.
[[gnu::noinline]] void Grow(std::string& buffer, std::size_t need) {
  buffer.resize(std::max(need, kTargetBufferSize + kLineRoom));
}

// Room for `n` more bytes after those buffered: where they go. Lines are
// copied into room made once, not into room cleared a line at a time.
char* Room(Run& run, std::size_t n) {
  const std::size_t need = run.TargetBuffered + n;
  if (run.TargetBuffer.size() < need) Grow(run.TargetBuffer, need);
  char* const out = run.TargetBuffer.data() + run.TargetBuffered;
  run.TargetBuffered = need;
  return out;
}

// Hands on the whole blocks buffered and keeps the rest (part of a line, a
// line or two) at the buffer's start. Every write but the last is then a
// whole 64 KiB block at a file offset that is a multiple of 64 KiB: the
// system copies whole pages into the file's cache, none of them shared by
// two writes. When a write fails, nothing buffered is written after it.
[[gnu::noinline]] void FlushBlocks(Run& run) {
  const std::size_t whole = run.TargetBuffered / kTargetBufferSize * kTargetBufferSize;
  const std::size_t rest = run.TargetBuffered - whole;
  struct ClearOnFailure {
    std::size_t& Size;
    bool Written = false;
    ~ClearOnFailure() {
      if (!Written) Size = 0;
    }
  } clear{run.TargetBuffered};
  run.Outlet.WriteTarget(std::string_view(run.TargetBuffer.data(), whole));
  clear.Written = true;
  std::memmove(run.TargetBuffer.data(), run.TargetBuffer.data() + whole, rest);
  run.TargetBuffered = rest;
}

void EndLine(Run& run) {
  std::memcpy(Room(run, 2), "\r\n", 2);
  if (run.TargetBuffered >= kTargetBufferSize) [[unlikely]]
    FlushBlocks(run);
}

}  // namespace

void WriteLine(Run& run, std::string_view line) {
  if (!line.empty()) std::memcpy(Room(run, line.size()), line.data(), line.size());
  EndLine(run);
}

void LineWriter::MakeBuffer() { Grow(run_.TargetBuffer, run_.TargetBuffered + kLineRoom); }

void LineWriter::MakeRoom(std::size_t n) {
  const auto at = static_cast<std::size_t>(out_ - run_.TargetBuffer.data());
  Grow(run_.TargetBuffer, at + n + kLineRoom);
  char* const data = run_.TargetBuffer.data();
  out_ = data + at;
  end_ = data + run_.TargetBuffer.size() - kSlack - 2;
}

void LineWriter::HandOnBlocks() { FlushBlocks(run_); }

void WriteLine(Run& run, std::initializer_list<std::string_view> parts) {
  LineWriter line(run);
  for (const std::string_view part : parts) line << part;
  line.End();
}

void FlushTarget(Run& run) {
  if (run.TargetBuffered == 0) return;
  // Never written twice, even when writing fails; the buffer keeps its room.
  struct ClearWhenDone {
    std::size_t& Size;
    ~ClearWhenDone() { Size = 0; }
  } clear{run.TargetBuffered};
  run.Outlet.WriteTarget(std::string_view(run.TargetBuffer.data(), run.TargetBuffered));
}

void SeedRandom(Run& run) { run.RandomState = run.Outlet.RandomSeed(); }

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

}  // namespace orv
