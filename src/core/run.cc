// The run state's ways out and its one writer of target lines.
#include "core/run.h"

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
  const bool written = run.Io.AppendTarget(run.TargetBuffer, reason);
  run.TargetBuffer.clear();  // never written twice, even when writing fails
  if (!written) {
    FailWith(kStatusIoErr, "Cannot write target report " + run.TargetName + ": " + reason);
  }
}

void SeedRandom(Run& run) {
  run.RandomState = run.Options.RandomSeed ? *run.Options.RandomSeed : run.Io.TimeOfDay();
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

}  // namespace orv
