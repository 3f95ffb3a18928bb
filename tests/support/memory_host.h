// A host that keeps the Console and the Files in memory, for tests, and
// logs the order of its file and lock operations.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"

namespace orv {

class MemoryHost : public Host {
 public:
  std::map<std::string, std::string> Files;  // name -> bytes
  std::vector<std::string> Console;          // lines printed
  std::string Keys;                          // bytes of standard input
  std::size_t KeyPos = 0;
  std::map<std::string, std::string> Links;  // a symbolic link's name -> where it leads
  std::string TargetName;
  bool TargetOpen = false;
  bool BusyLock = false;  // another run holds the lock when it is first asked for
  bool LockHeld = false;
  std::vector<std::string> Log;  // the file and lock operations, in order

  // The Console lines, each followed by "\n".
  std::string ConsoleText() const {
    std::string out;
    for (const std::string& line : Console) out += line + "\n";
    return out;
  }

  void PrintLine(std::string_view line) override { Console.emplace_back(line); }
  int ReadKey() override {
    return KeyPos < Keys.size() ? static_cast<unsigned char>(Keys[KeyPos++]) : -1;
  }
  ReadResult ReadFile(const std::string& name, const ReadLimits& limits, std::string& bytes,
                      std::string&) override {
    Log.push_back("read " + name);
    auto it = Files.find(name);
    if (it == Files.end()) return ReadResult::kMissing;
    if (it->second.size() > limits.MaxBytes) return ReadResult::kTooLarge;
    bytes = it->second;
    return ReadResult::kOk;
  }
  bool ReplaceFile(const std::string& name, const std::string&, std::string_view bytes,
                   std::string&) override {
    Log.push_back("replace " + name);
    Files[name] = std::string(bytes);
    return true;
  }
  std::string ResolveLinks(const std::string& name) override {
    auto it = Links.find(name);
    return it == Links.end() ? name : it->second;
  }
  bool SamePlace(const std::string& a, const std::string& b) override {
    return ResolveLinks(a) == b;
  }
  LockResult LockFile(const std::string& name, bool wait, std::string&) override {
    Log.push_back(std::string(wait ? "wait for " : "lock ") + name);
    if (!wait && BusyLock) return LockResult::kBusy;
    LockHeld = true;
    return LockResult::kLocked;
  }
  void UnlockFile() override {
    if (LockHeld) Log.push_back("unlock");
    LockHeld = false;
  }
  bool CreateTarget(const std::string& name, bool, std::string&) override {
    Log.push_back("create " + name);
    TargetName = name;
    Files[name].clear();
    TargetOpen = true;
    return true;
  }
  bool AppendTarget(std::string_view bytes, std::string&) override {
    Files[TargetName] += bytes;
    return true;
  }
  bool CloseTarget(std::string&) override {
    TargetOpen = false;
    return true;
  }
  unsigned long long TimeOfDay() override { return 12345; }
};

}  // namespace orv
