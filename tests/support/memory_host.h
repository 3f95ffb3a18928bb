// A host that keeps the console and the files in memory, for tests.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "driver/host.h"

class MemoryHost : public Host {
 public:
  std::map<std::string, std::string> files;  // name -> bytes
  std::vector<std::string> console;          // lines printed
  std::string keys;                          // bytes of standard input
  std::size_t key_pos = 0;
  std::string target_name;
  bool target_open = false;

  // The console lines, each followed by "\n".
  std::string ConsoleText() const {
    std::string out;
    for (const std::string& line : console) out += line + "\n";
    return out;
  }

  void PrintLine(std::string_view line) override { console.emplace_back(line); }
  int ReadKey() override {
    return key_pos < keys.size() ? static_cast<unsigned char>(keys[key_pos++]) : -1;
  }
  ReadResult ReadFile(const std::string& name, std::string& bytes, std::string&) override {
    auto it = files.find(name);
    if (it == files.end()) return ReadResult::kMissing;
    bytes = it->second;
    return ReadResult::kOk;
  }
  bool ReplaceFile(const std::string& name, std::string_view bytes, std::string&) override {
    files[name] = std::string(bytes);
    return true;
  }
  bool SameFile(const std::string& a, const std::string& b) override {
    return a == b && files.count(a) != 0;
  }
  bool CreateTarget(const std::string& name, std::string&) override {
    target_name = name;
    files[name].clear();
    target_open = true;
    return true;
  }
  bool AppendTarget(std::string_view bytes, std::string&) override {
    files[target_name] += bytes;
    return true;
  }
  bool CloseTarget(std::string&) override {
    target_open = false;
    return true;
  }
  unsigned long long TimeOfDay() override { return 12345; }
};
