// The real console and file system behind a run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "convert/host.h"

namespace orv {

class SystemHost : public Host {
 public:
  SystemHost();
  ~SystemHost() override;

  // The command line's arguments after the program's name, in UTF-8 on
  // Windows (where they come from the wide command line).
  static std::vector<std::string> Arguments(int argc, char** argv);

  void PrintLine(std::string_view line) override;
  void ConsoleToErrorStream() override;
  int ReadKey() override;
  bool KeyFromTerminal() override;
  ReadResult ReadFile(const std::string& name, const ReadLimits& limits, std::string& bytes,
                      std::string& reason) override;
  ReadResult ReadFileBlock(const std::string& name, const ReadLimits& limits, ByteBlock& bytes,
                           std::string& reason) override;
  ByteBlock AllocateBlock(std::size_t size) override;
  bool ReplaceFile(const std::string& name, const std::string& temp, std::string_view bytes,
                   std::string& reason) override;
  std::string ResolveLinks(const std::string& name) override;
  bool SamePlace(const std::string& a, const std::string& b) override;
  EntryType Lookup(const std::string& name) override;
  LockResult LockFile(const std::string& name, bool wait, std::string& reason) override;
  void UnlockFile() override;
  bool CreateTarget(const std::string& name, bool follow_links, std::string& reason) override;
  bool AppendTarget(std::string_view bytes, std::string& reason) override;
  bool CloseTarget(std::string& reason) override;
  unsigned long long TimeOfDay() override;
  bool EnterDirectory(const std::string& folder, std::string& reason) override;

  // The exit status of a run that ended with `status`, once everything else
  // is done: a run that went well, but whose console could not be written
  // (a closed pipe, a full disk, a standard stream it was started without),
  // ends with 74, saying so on the standard error when the console was the
  // standard output.
  int FinalStatus(int status);

 private:
  void ConsoleFailed(int error) {
    if (console_error_ == 0) console_error_ = error;
  }
  // The console is a standard stream that the program was started without.
  bool ConsoleClosed() const { return console_ == stdout ? stdout_closed_ : stderr_closed_; }

  std::FILE* target_ = nullptr;
  std::FILE* console_ = stdout;  // stderr once the target is the standard output
  int console_error_ = 0;        // errno of the first console line that was lost
  bool stdout_closed_ = false;   // the program was started without a standard output
  bool stderr_closed_ = false;   // the program was started without a standard error
  bool stdin_used_ = false;      // the source report was read from the standard input
  // The lock held: its file descriptor, or on Windows its handle; -1 for none.
  std::intptr_t lock_ = -1;
  std::string lock_name_;
  bool lock_made_ = false;  // the run made the lock file, and removes it
  // The device and inode of the lock file that the run made last, on POSIX
  // systems: a file it made may be locked by another run before it is
  // itself, and stays its own to remove. {0, 0} for none.
  std::pair<unsigned long long, unsigned long long> made_lock_{0, 0};
};

}  // namespace orv
