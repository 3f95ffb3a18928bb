// A host that keeps the Console and the Files in memory, for tests.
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
  std::string TargetName;
  bool TargetOpen = false;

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
  ReadResult ReadFile(const std::string& name, std::string& bytes, std::string&) override {
    auto it = Files.find(name);
    if (it == Files.end()) return ReadResult::kMissing;
    bytes = it->second;
    return ReadResult::kOk;
  }
  bool ReplaceFile(const std::string& name, std::string_view bytes, std::string&) override {
    Files[name] = std::string(bytes);
    return true;
  }
  bool SameFile(const std::string& a, const std::string& b) override {
    return a == b && Files.count(a) != 0;
  }
  bool CreateTarget(const std::string& name, std::string&) override {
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
