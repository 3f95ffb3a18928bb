#include "convert/in_memory.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace orv {
namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

}  // namespace

Host::ReadResult InMemoryHost::ReadFile(const std::string& name, const ReadLimits& limits,
                                        std::string& bytes, std::string& reason) {
  Log.push_back("read " + name);
  const auto it = name.empty() ? Files.end() : Files.find(name);
  if (it == Files.end()) {
    reason = SystemReason(ENOENT);
    return ReadResult::kMissing;
  }
  if (it->second.size() > limits.MaxBytes) {
    if (!limits.StartOnly) return ReadResult::kTooLarge;
    bytes = it->second.substr(0, limits.MaxBytes);
    return ReadResult::kOk;
  }
  bytes = it->second;
  return ReadResult::kOk;
}

bool InMemoryHost::ReplaceFile(const std::string& name, const std::string&, std::string_view bytes,
                               std::string&) {
  Log.push_back("replace " + name);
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
  TargetName = name;
  Files[name].clear();
  Files[name].reserve(TargetReserve);
  target_open_ = true;
  return true;
}

MemoryResult ConvertInMemory(const MemoryInput& input) {
  return ConvertInMemory(MemoryInput(input));
}

MemoryResult ConvertInMemory(MemoryInput&& input) {
  InMemoryHost host;
  // A target is about as large as its source, rarely more than half again.
  host.TargetReserve = input.SourceBytes.size() + input.SourceBytes.size() / 2;
  for (auto& [name, bytes] : input.MapFiles) host.Files[name] = std::move(bytes);
  host.Files[input.SourceName] = std::move(input.SourceBytes);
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

}  // namespace orv
