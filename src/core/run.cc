// The run state's ways out and its one writer of target lines.
#include "core/run.h"

#include <algorithm>
#include <cstring>

namespace orv {
namespace {

constexpr std::size_t kTargetBufferSize = 64 * 1024;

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

// Makes the target buffer's room: for a block and the line or two past it,
// or for `need` bytes where a line is longer. Once a run, but for such a line.
[[gnu::noinline]] void Grow(std::string& buffer, std::size_t need) {
  buffer.resize(std::max(need, kTargetBufferSize + 2 * kMaxLineLength + 2));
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

// Copies a part of a line to `out` and returns the end of the copy. Most
// parts are a word or a blank: up to 16 characters go by two copies of a
// fixed size, which overlap where the part is shorter, in place of a call;
// a longer part of a line (a row, words that stand as they are) by copies
// of 16 characters, the last one ending where the part ends.
char* CopyPart(char* out, std::string_view part) {
  const char* in = part.data();
  const std::size_t n = part.size();
  if (n > 16 && n <= kMaxLineLength) {
    for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(out + i, in + i, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8 && n <= 16) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  } else {
    std::memcpy(out, in, n);
  }
  return out + n;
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

namespace {

std::string_view View(std::string_view part) { return part; }
std::string_view View(const LineParts::Part& part) { return {part.Data, part.Size}; }

// Appends the parts from `first` to `last` as one line.
template <typename Part>
void WriteParts(Run& run, const Part* first, const Part* last) {
  std::size_t length = 0;
  for (const Part* part = first; part != last; ++part) length += View(*part).size();
  char* out = Room(run, length);
  for (const Part* part = first; part != last; ++part) out = CopyPart(out, View(*part));
  EndLine(run);
}

}  // namespace

void WriteLine(Run& run, std::initializer_list<std::string_view> parts) {
  WriteParts(run, parts.begin(), parts.end());
}

void WriteLine(Run& run, const LineParts& parts) { WriteParts(run, parts.begin(), parts.end()); }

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
