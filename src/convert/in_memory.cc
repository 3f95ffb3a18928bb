#include "convert/in_memory.h"

#include <cerrno>
#include <string_view>
#include <system_error>

#include "convert/convert.h"
#include "core/host.h"

namespace orv {
namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

// The files of one run: the source report, the map files given, and what the
// run writes; nothing outside the input is reachable through it.
class InMemoryHost : public Host {
 public:
  InMemoryHost(const MemoryInput& input, MemoryResult& result) : input_(input), result_(result) {}

  void PrintLine(std::string_view line) override { result_.Console.emplace_back(line); }

  int ReadKey() override {
    result_.KeyReadAfter = result_.Console.size();
    return input_.Key;
  }

  ReadResult ReadFile(const std::string& name, const ReadLimits& limits, std::string& bytes,
                      std::string& reason) override {
    const std::string* file = Find(name);
    if (file == nullptr) {
      reason = SystemReason(ENOENT);
      return ReadResult::kMissing;
    }
    if (file->size() > limits.MaxBytes) return ReadResult::kTooLarge;
    bytes = *file;
    return ReadResult::kOk;
  }

  // Written whole in one step: there is no temporary file to make.
  bool ReplaceFile(const std::string& name, const std::string&, std::string_view bytes,
                   std::string&) override {
    written_[name] = std::string(bytes);
    result_.MapName = name;
    result_.Map = std::string(bytes);
    return true;
  }

  // No links: a name is the place it names, in the one folder.
  std::string ResolveLinks(const std::string& name) override { return name; }
  bool SamePlace(const std::string& a, const std::string& b) override { return a == b; }

  // One run at a time has the inputs it was given: nobody else to wait for.
  LockResult LockFile(const std::string&, bool, std::string&) override {
    return LockResult::kLocked;
  }
  void UnlockFile() override {}

  bool CreateTarget(const std::string& name, bool, std::string& reason) override {
    // The files lie in one folder with no folders in it, as the command line
    // finds them in a new directory: a name must name a file there.
    if (name == "." || name == "..") {
      reason = SystemReason(EISDIR);
      return false;
    }
    if (name.empty() || name.find('/') != std::string::npos) {
      reason = SystemReason(ENOENT);
      return false;
    }
    result_.TargetName = name;
    result_.Target.emplace();
    target_open_ = true;
    return true;
  }

  bool AppendTarget(std::string_view bytes, std::string&) override {
    if (!target_open_) return false;
    result_.Target->append(bytes);
    return true;
  }

  bool CloseTarget(std::string&) override {
    target_open_ = false;
    return true;
  }

  unsigned long long TimeOfDay() override { return input_.TimeOfDay; }

 private:
  // A file as the run sees it now: written ones first, then the inputs.
  const std::string* Find(const std::string& name) const {
    if (name.empty()) return nullptr;
    if (auto it = written_.find(name); it != written_.end()) return &it->second;
    if (result_.Target && name == result_.TargetName) return &*result_.Target;
    if (name == input_.SourceName) return &input_.SourceBytes;
    if (auto it = input_.MapFiles.find(name); it != input_.MapFiles.end()) return &it->second;
    return nullptr;
  }

  const MemoryInput& input_;
  MemoryResult& result_;
  std::map<std::string, std::string> written_;
  bool target_open_ = false;
};

}  // namespace

MemoryResult ConvertInMemory(const MemoryInput& input) {
  MemoryResult result;
  InMemoryHost host(input, result);
  std::vector<std::string> args{input.SourceName};
  if (input.TargetName) args.push_back(*input.TargetName);
  result.Status = RunConverter(host, args, input.Options);
  return result;
}

}  // namespace orv
