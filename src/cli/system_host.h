// The real console and file system behind a run.
#pragma once

#include <cstdio>

#include "core/host.h"

namespace orv {

class SystemHost : public Host {
 public:
  ~SystemHost() override;

  void PrintLine(std::string_view line) override;
  int ReadKey() override;
  ReadResult ReadFile(const std::string& name, std::string& bytes, std::string& reason) override;
  bool ReplaceFile(const std::string& name, std::string_view bytes, std::string& reason) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  bool CreateTarget(const std::string& name, std::string& reason) override;
  bool AppendTarget(std::string_view bytes, std::string& reason) override;
  bool CloseTarget(std::string& reason) override;
  unsigned long long TimeOfDay() override;

 private:
  std::FILE* target_ = nullptr;
};

}  // namespace orv
