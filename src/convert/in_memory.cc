#include "convert/in_memory.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace orv {
namespace {

// The bytes of `name` as a read with `limits` takes them: all of them, or
// their start.
Host::ReadResult Find(const InMemoryHost& host, const std::string& name,
                      const Host::ReadLimits& limits, std::string_view& bytes,
                      std::string& reason) {
  if (const auto it = name.empty() ? host.Files.end() : host.Files.find(name);
      it != host.Files.end()) {
    bytes = it->second;
  } else if (const auto held = name.empty() ? host.HeldFiles.end() : host.HeldFiles.find(name);
             held != host.HeldFiles.end()) {
    bytes = held->second;
  } else {
    reason = SystemReason(ENOENT);
    return Host::ReadResult::kMissing;
  }
  if (bytes.size() > limits.MaxBytes) {
    if (!limits.StartOnly) return Host::ReadResult::kTooLarge;
    bytes = bytes.substr(0, limits.MaxBytes);
  }
  return Host::ReadResult::kOk;
}

}  // namespace

Host::ReadResult InMemoryHost::ReadFile(const std::string& name, const ReadLimits& limits,
                                        std::string& bytes, std::string& reason) {
  Log.push_back("read " + name);
  std::string_view found;
  const ReadResult result = Find(*this, name, limits, found, reason);
  if (result == ReadResult::kOk) bytes.assign(found);
  return result;
}

Host::ReadResult InMemoryHost::ReadFileBlock(const std::string& name, const ReadLimits& limits,
                                             ByteBlock& bytes, std::string& reason) {
  if (Files.count(name) != 0 || HeldFiles.count(name) == 0) {
    return Host::ReadFileBlock(name, limits, bytes, reason);
  }
  Log.push_back("read " + name);
  std::string_view found;
  const ReadResult result = Find(*this, name, limits, found, reason);
  // Lent, not given: the block gives nothing back, and the report that
  // takes it only reads it.
  if (result == ReadResult::kOk) bytes = ByteBlock::Lent(found.data(), found.size());
  return result;
}

bool InMemoryHost::ReplaceFile(const std::string& name, const std::string&, std::string_view bytes,
                               std::string&) {
  Log.push_back("replace " + name);
  HeldFiles.erase(name);
  Files[name] = std::string(bytes);
  MapReplaced = name;
  return true;
}

Host::LockResult InMemoryHost::LockFile(const std::string& name, bool wait, std::string&) {
  Log.push_back(std::string(wait ? "wait for " : "lock ") + name);
  if (!wait && BusyLock) return LockResult::kBusy;
  lock_held_ = true;
  return LockResult::kLocked;
}

bool InMemoryHost::CreateTarget(const std::string& name, bool, std::string& reason) {
  if (name == "." || name == "..") {
    reason = SystemReason(EISDIR);
    return false;
  }
  if (name.empty() || name.find('/') != std::string::npos) {
    reason = SystemReason(ENOENT);
    return false;
  }
  Log.push_back("create " + name);
  HeldFiles.erase(name);
  TargetName = name;
  Files[name].clear();
  Files[name].reserve(TargetReserve);
  target_open_ = true;
  return true;
}

namespace {

// The run of `input` behind `host`, which holds its map files already.
MemoryResult Convert(InMemoryHost& host, const MemoryInput& input) {
  const std::string_view source = input.HeldSource ? *input.HeldSource : input.SourceBytes;
  // A target is about as large as its source, rarely more than half again.
  host.TargetReserve = source.size() + source.size() / 2;
  // The source takes its name from a map file of the same name.
  host.Files.erase(input.SourceName);
  host.HeldFiles[input.SourceName] = source;
  if (input.Key >= 0) host.Keys.assign(1, static_cast<char>(input.Key));
  host.Clock = input.TimeOfDay;
  // A file name, whatever it looks like: never an option.
  std::vector<std::string> args{"--", input.SourceName};
  if (input.TargetName) args.push_back(*input.TargetName);

  MemoryResult result;
  result.Status = ConvertReport(host, args, input.Options);
  result.Console = std::move(host.Console);
  result.KeyReadAfter = host.KeyReadAfter;
  // The host goes with this call: its files are moved out, but for a map
  // written under the target's own name, which both take.
  const bool shared = host.MapReplaced && *host.MapReplaced == host.TargetName;
  if (!host.TargetName.empty()) {
    result.TargetName = host.TargetName;
    result.Target = shared ? host.Files[host.TargetName] : std::move(host.Files[host.TargetName]);
  }
  if (host.MapReplaced) {
    result.MapName = *host.MapReplaced;
    result.Map = std::move(host.Files[*host.MapReplaced]);
  }
  return result;
}

}  // namespace

MemoryResult ConvertInMemory(const MemoryInput& input) {
  InMemoryHost host;
  for (const auto& [name, bytes] : input.MapFiles) host.Files[name] = bytes;
  return Convert(host, input);
}

MemoryResult ConvertInMemory(MemoryInput&& input) {
  InMemoryHost host;
  for (auto& [name, bytes] : input.MapFiles) host.Files[name] = std::move(bytes);
  return Convert(host, input);
}

}  // namespace orv
