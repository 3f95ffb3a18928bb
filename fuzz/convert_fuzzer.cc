// libFuzzer target: one whole conversion in memory, checked for what the
// program promises on any input, not only for crashes.
//
// Input layout:
//   byte 0      control bits:
//                 bit 0  a map file exists before the run
//                 bit 1  the second argument (target name "out.rep") is given
//                 bit 2  standard input has ended: no key byte is available
//   byte 1      the key byte fed to the map builder's prompt
//   bytes 2, 3  only with bit 0: the map file's length L, little-endian
//   next L      only with bit 0: the map file's bytes (fewer at the end of the input)
//   the rest    the source report
// An input of fewer than two bytes is a source report alone, with no map, no
// second argument and no key.
//
// Checked after each run (a broken promise aborts with a message):
//   - the run returns (one that hangs is caught by libFuzzer's -timeout), with
//     an exit status from 0 to 255;
//   - the console ends with "All done, result in " exactly when the status is 0;
//     a failed run ends with the one console line of its status; a complete
//     run lists the planets not seen as rising numbers within PlanetCount;
//   - the target report is whole lines ended by CR LF, none over 1024 bytes;
//   - the target report stays within a bound proportional to the source (see
//     TargetLimit), checked while it is being written, so that a runaway loop
//     is caught as soon as it passes the bound;
//   - the map is read and replaced only while the run holds its lock, which
//     is taken once (waiting, after a message, when another run holds it)
//     and given back by the end of every run;
//   - files are only written under names that stay in the working directory,
//     except the target name the user gave; the target is created at most
//     once and written only while it is open;
//   - a failed run leaves an existing map byte for byte as it was, and where
//     there was none it leaves no map or the one map the builder wrote (whole
//     24-byte records);
//   - a complete run leaves a map of 24 x PlanetCount bytes (PlanetCount as
//     the target's fourth header line states it), keeps every planet's
//     position as loaded or built, and for a loaded map keeps its count of
//     whole records; it writes the map at the end only when its bytes change;
//   - a second run on the same input gives the same console, status and files
//     (no state survives a run).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.h"
#include "convert/host.h"
#include "convert/in_memory.h"

namespace {

using namespace orv;

constexpr std::string_view kSourceName = "r.txt";
constexpr std::string_view kGivenTarget = "out.rep";
constexpr std::size_t kRecord = 24;
constexpr std::uint32_t kSeed = 20261222;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "convert_fuzzer: broken promise: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

#define CHECK(cond, what)      \
  do {                         \
    if (!(cond)) Broken(what); \
  } while (0)

// The largest target report a conversion can write for a source report of `bytes`
// bytes and `lines` lines (CRs + 1). Every step writes a source line at most
// once, and the eleven steps that write lines made from source lines add to a
// line's own characters at most a fixed amount: separators, fixed words, a
// planet number and up to three reals of at most 43 characters each. A
// character of a line can thus appear about a dozen times (once per copying
// step, twice where a row word is repeated), and a dash of the text map adds
// a position line of up to 22 bytes: 40 bytes per source byte covers that.
// The fixed parts per line (with the headings and the battle protocol that a
// title line can bring) stay under 1024 bytes, and the parts written once per
// run (the header, the vote block, the map window, fixed rows) under 64 KiB.
std::size_t TargetLimit(std::size_t bytes, std::size_t lines) {
  return 40 * bytes + 1024 * lines + 64 * 1024;
}

bool StaysInDirectory(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  }
  return true;
}

struct Input {
  bool MapExists = false;
  bool SecondArgument = false;
  int Key = -1;
  std::string Map;
  std::string Source;
};

Input SplitInput(const std::uint8_t* data, std::size_t size) {
  Input in;
  const char* bytes = reinterpret_cast<const char*>(data);
  if (size < 2) {
    in.Source.assign(bytes, size);
    return in;
  }
  const std::uint8_t control = data[0];
  in.MapExists = (control & 1) != 0;
  in.SecondArgument = (control & 2) != 0;
  in.Key = (control & 4) != 0 ? -1 : data[1];
  std::size_t pos = 2;
  if (in.MapExists) {
    std::size_t length = 0;
    if (pos < size) length |= data[pos++];
    if (pos < size) length |= static_cast<std::size_t>(data[pos++]) << 8;
    if (length > size - pos) length = size - pos;
    in.Map.assign(bytes + pos, length);
    pos += length;
  }
  in.Source.assign(bytes + pos, size - pos);
  return in;
}

// The in-memory host, wrapped in checks of how the run uses its files. The
// map file (if the input has one) appears under whatever name the run first
// asks for that ends in ".map".
class CheckingHost : public HostWrapper {
 public:
  CheckingHost(InMemoryHost& memory, const Input& in, std::size_t limit)
      : HostWrapper(memory), memory_(memory), input_(in), limit_(limit) {
    memory.Files[std::string(kSourceName)] = in.Source;
    if (in.Key >= 0) memory.Keys.assign(1, static_cast<char>(in.Key));
    memory.Clock = 1;
  }

  std::string MapName;                 // the name the run read the map under
  std::vector<std::string> MapWrites;  // every map the run wrote, in order
  std::string TargetName;
  std::string TargetLookedAt;  // the target whose start the run read first
  int TargetsCreated = 0;

  int ReadKey() override {
    CHECK(++keys_read_ == 1, "more than one key press read");
    return HostWrapper::ReadKey();
  }

  // Only the source report is read into a block of its own; every other
  // file goes through the checks of ReadFile.
  ReadResult ReadFileBlock(const std::string& name, const ReadLimits& limits, ByteBlock& bytes,
                           std::string& reason) override {
    CHECK(name == kSourceName, "read a file other than the source into a block");
    return HostWrapper::ReadFileBlock(name, limits, bytes, reason);
  }

  ReadResult ReadFile(const std::string& name, const ReadLimits& limits, std::string& bytes,
                      std::string& reason) override {
    if (name != kSourceName && limits.StartOnly) {
      // The look at an existing target, to keep a player's report from
      // being replaced: once, before the map is touched.
      CHECK(TargetLookedAt.empty(), "looked at two targets");
      CHECK(!lock_held_ && MapName.empty(), "looked at the target after taking the map");
      CHECK(limits.RegularOnly, "looked at a target that may be no regular file");
      TargetLookedAt = name;
      return HostWrapper::ReadFile(name, limits, bytes, reason);
    }
    if (name != kSourceName) {
      CHECK(lock_held_, "read the map without holding its lock");
      CHECK(limits.RegularOnly && limits.MaxBytes < 1001 * kRecord,
            "the map is read as any file, or without a limit below 1001 records");
      CHECK(StaysInDirectory(name), "a file name from the report leads out of the directory");
      CHECK(name.size() > 4 && name.ends_with(".map"), "read a file other than source or map");
      CHECK(MapName.empty() || MapName == name, "read two different map files");
      MapName = name;
      if (input_.MapExists && !map_placed_) memory_.Files[name] = input_.Map;
      map_placed_ = true;
    }
    return HostWrapper::ReadFile(name, limits, bytes, reason);
  }

  bool ReplaceFile(const std::string& name, const std::string& temp, std::string_view bytes,
                   std::string& reason) override {
    CHECK(!MapName.empty() && name == MapName, "replaced a file that is not the map read");
    CHECK(lock_held_, "replaced the map without holding its lock");
    CHECK(temp != name && temp != kSourceName && temp != TargetName,
          "the map's temporary file is the map, the source or the target");
    CHECK(!target_open_ || name != TargetName, "replaced the open target");
    MapWrites.emplace_back(bytes);
    return HostWrapper::ReplaceFile(name, temp, bytes, reason);
  }

  LockResult LockFile(const std::string& name, bool wait, std::string& reason) override {
    CHECK(!lock_held_, "the lock taken twice");
    CHECK(wait == lock_busy_, "waited for a lock that was free, or asked twice for a free one");
    CHECK(name != kSourceName && name.ends_with(".map.lock"), "a lock of an unexpected name");
    // Every other input finds the lock held by another run at first.
    if (!wait && (input_.Key & 1) != 0) {
      lock_busy_ = true;
      return LockResult::kBusy;
    }
    const LockResult result = HostWrapper::LockFile(name, wait, reason);
    lock_held_ = result == LockResult::kLocked;
    return result;
  }

  void UnlockFile() override {
    lock_held_ = false;
    HostWrapper::UnlockFile();
  }

  bool LockHeld() const { return lock_held_; }

  bool CreateTarget(const std::string& name, bool follow_links, std::string& reason) override {
    CHECK(++TargetsCreated == 1, "target created twice");
    if (input_.SecondArgument) {
      CHECK(name == kGivenTarget, "target is not the name the user gave");
    } else {
      CHECK(StaysInDirectory(name), "target name from the report leads out of the directory");
    }
    CHECK(name != kSourceName, "target overwrites the source report");
    CHECK(name != MapName, "target overwrites the map file");
    CHECK(name == TargetLookedAt, "created a target without looking at what stands there");
    TargetName = name;
    target_open_ = HostWrapper::CreateTarget(name, follow_links, reason);
    return target_open_;
  }

  bool AppendTarget(std::string_view bytes, std::string& reason) override {
    CHECK(target_open_, "target written while not open");
    const bool written = HostWrapper::AppendTarget(bytes, reason);
    CHECK(memory_.Files[TargetName].size() <= limit_,
          "target report exceeds the bound for the source size");
    return written;
  }

  bool CloseTarget(std::string& reason) override {
    target_open_ = false;
    return HostWrapper::CloseTarget(reason);
  }

 private:
  InMemoryHost& memory_;
  const Input& input_;
  std::size_t limit_;
  int keys_read_ = 0;
  bool map_placed_ = false;
  bool target_open_ = false;
  bool lock_held_ = false;
  bool lock_busy_ = false;
};

// PlanetCount as the fourth header line of the target report states it:
// "\t\t\tSize: S  Planets: N  Players: P".
std::optional<long> HeaderPlanetCount(const std::string& target) {
  std::size_t line_start = 0;
  for (int line = 1; line < 4; ++line) {
    line_start = target.find("\r\n", line_start);
    if (line_start == std::string::npos) return std::nullopt;
    line_start += 2;
  }
  const std::size_t line_end = target.find("\r\n", line_start);
  if (line_end == std::string::npos) return std::nullopt;
  const std::string_view line(target.data() + line_start, line_end - line_start);
  constexpr std::string_view kKey = "  Planets: ";
  const std::size_t at = line.find(kKey);
  if (at == std::string_view::npos) return std::nullopt;
  long n = 0;
  std::size_t i = at + kKey.size();
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) n = n * 10 + (line[i] - '0');
  return n;
}

// True when every record of `after` holds the same position (X and Y, the
// first 12 bytes) as the record of the same number in `before`.
bool SamePositions(std::string_view before, std::string_view after) {
  if (before.size() / kRecord != after.size() / kRecord) return false;
  for (std::size_t r = 0; r + kRecord <= after.size(); r += kRecord) {
    if (before.substr(r, 12) != after.substr(r, 12)) return false;
  }
  return true;
}

// True when the target report is made of whole lines, each ended by CR LF,
// with no other CR in it, and none longer than 1024 bytes: a line the program
// writes is a source line of at most 255 characters, or one rebuilt from at
// most 17 words of 25, with fixed texts and a few reals added, or a fixed text.
bool WholeLines(std::string_view target) {
  constexpr std::size_t kLongestLine = 1024;
  std::size_t start = 0;
  while (start < target.size()) {
    const std::size_t cr = target.find('\r', start);
    if (cr == std::string_view::npos || cr + 1 >= target.size() || target[cr + 1] != '\n') {
      return false;
    }
    if (cr - start > kLongestLine) return false;
    start = cr + 2;
  }
  return true;
}

// The exit statuses a run in memory can end with, each with its one console
// line. (1 and 2 need a missing argument or source, 74 a failing file system:
// neither happens here.)
bool IsKnownEnding(int status, std::string_view line) {
  switch (status) {
    case 3:
    case 4:
    case 41:
    case 42:
    case 72:
    case 99:
    case 100:
    case 103:
    case 104:
    case 106:
    case 107:
    case 108:
    case 201:
      return line == FailText(status);
    case 64:
      return line.starts_with("Target report would overwrite ") ||
             (line.starts_with("Source report ") &&
              line.ends_with(" turn reports; convert them with --each"));
    case 65:
      return line.starts_with("Unsafe file name in report header: ") ||
             (line.starts_with("Source report ") &&
              line.ends_with(" is in UTF-16; save it in its original 8-bit form")) ||
             line == "Too many planets (at most 1000)" ||
             line.starts_with("Planet number out of range 1..1000: ") ||
             line == "Number too large for a six-byte real";
    default:
      return false;
  }
}

// The console of a complete run: the banner, the map builder's lines, the
// numbers of the planets not seen (rising, from 1 to `count`), "All done".
bool UnseenListed(const std::vector<std::string>& console, long count) {
  long last = 0;
  for (std::size_t i = 2; i + 1 < console.size(); ++i) {
    const std::string& line = console[i];
    if (line == "Getting planet positions" ||
        (line.starts_with("No map file ") &&
         line.ends_with(".map yet: the map is built from this report.")) ||
        line == "It is recommended to use the 0-turn's report for this." ||
        line == "To stop and switch reports now press ESC" ||
        line.starts_with("Waiting for another run on ")) {
      continue;
    }
    if (line.empty() || line.size() > 4) return false;
    long n = 0;
    for (char c : line) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    if (n <= last || n > count) return false;
    last = n;
  }
  return true;
}

struct Outcome {
  int Status;
  std::vector<std::string> Console;
  std::map<std::string, std::string> Files;
};

Outcome RunOnce(const Input& in, std::size_t limit) {
  InMemoryHost memory;
  CheckingHost host(memory, in, limit);
  std::vector<std::string> args{std::string(kSourceName)};
  if (in.SecondArgument) args.emplace_back(kGivenTarget);
  const int status = ConvertReport(host, args, ConvertOptions{.RandomSeed = kSeed});

  CHECK(status >= 0 && status <= 255, "exit status out of range");
  CHECK(!host.LockHeld(), "the run ended holding the map's lock");
  CHECK(memory.Console.size() >= 3, "fewer than the banner lines and a closing line");
  const bool all_done = memory.Console.back().starts_with("All done, result in ");
  CHECK(all_done == (status == 0), "closing line does not match the exit status");

  CHECK(status == 0 || IsKnownEnding(status, memory.Console.back()),
        "a failed run's status and console line are not one of the program's endings");
  if (memory.Console.back().ends_with(" turn reports; convert them with --each")) {
    CHECK(host.TargetsCreated == 0 && host.MapWrites.empty(),
          "a mailbox of several reports was refused after a file was written");
  }

  if (host.TargetsCreated != 0) {
    CHECK(WholeLines(memory.Files[host.TargetName]),
          "the target report holds a line that is not whole, has a stray CR or is too long");
  }

  const bool map_existed = in.MapExists && !host.MapName.empty();
  if (status != 0) {
    if (map_existed) {
      CHECK(host.MapWrites.empty(), "a failed run wrote over an existing map");
      CHECK(memory.Files[host.MapName] == in.Map, "a failed run changed the map");
    } else if (!host.MapName.empty() && memory.Files.count(host.MapName) != 0) {
      CHECK(host.MapWrites.size() == 1, "a failed run wrote the map more than once");
      CHECK(memory.Files[host.MapName].size() % kRecord == 0,
            "map of a failed run has a part record");
    }
  } else {
    CHECK(host.TargetsCreated == 1, "a complete run created no target");
    const std::string& target = memory.Files[host.TargetName];
    const std::optional<long> count = HeaderPlanetCount(target);
    CHECK(count.has_value(), "no Planets count in the target's fourth line");
    CHECK(*count >= 0 && *count <= 1000, "PlanetCount outside 0..1000");
    CHECK(memory.Files.count(host.MapName) != 0, "a complete run left no map");
    const std::string& map = memory.Files[host.MapName];
    CHECK(map.size() == kRecord * static_cast<std::size_t>(*count), "map is not 24 x PlanetCount");
    CHECK(UnseenListed(memory.Console, *count), "planets not seen are not listed 1..N in order");
    if (map_existed) {
      CHECK(host.MapWrites.size() <= 1, "a loaded map was written more than once");
      CHECK(host.MapWrites.size() == (map != in.Map ? 1u : 0u),
            "a loaded map was written unchanged, or changed without being written");
      CHECK(map.size() == in.Map.size() / kRecord * kRecord, "a loaded map changed its count");
      CHECK(SamePositions(in.Map, map), "a loaded map changed a planet's position");
    } else {
      CHECK(host.MapWrites.size() == 1 || host.MapWrites.size() == 2,
            "a built map was not written once or twice");
      CHECK(host.MapWrites.size() == 1 || host.MapWrites[1] != host.MapWrites[0],
            "a built map was written again unchanged");
      CHECK(SamePositions(host.MapWrites[0], map), "the saved map moved a built planet");
    }
  }
  return Outcome{status, std::move(memory.Console), std::move(memory.Files)};
}

std::size_t CountLines(std::string_view source) {
  std::size_t lines = 1;
  for (char c : source) lines += c == '\r';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = SplitInput(data, size);
  const std::size_t limit = TargetLimit(in.Source.size(), CountLines(in.Source));
  const Outcome first = RunOnce(in, limit);
  const Outcome second = RunOnce(in, limit);
  CHECK(first.Status == second.Status, "two runs on one input differ in status");
  CHECK(first.Console == second.Console, "two runs on one input differ on the console");
  CHECK(first.Files == second.Files, "two runs on one input differ in their files");
  return 0;
}
