// What a run needs of the world outside it: the console and three files.
//
// The program puts the real console and file system behind this interface;
// tests and the fuzzer run whole conversions in memory behind it.
#pragma once

#include <string>
#include <string_view>

namespace orv {

class Host {
 public:
  enum class ReadResult {
    kOk,
    kMissing,     // there is no file of that name
    kCannotOpen,  // it exists but cannot be opened (a directory, no permission)
    kError,       // it was opened but reading it failed
  };

  virtual ~Host() = default;

  // One console line; the host adds the line end.
  virtual void PrintLine(std::string_view line) = 0;
  // One key press without echo or Enter: its byte, or -1 when input has ended.
  virtual int ReadKey() = 0;

  // Reads a whole file; on anything but kOk `reason` holds the system's text.
  virtual ReadResult ReadFile(const std::string& name, std::string& bytes, std::string& reason) = 0;
  // Replaces a file with `bytes` as one step: the old content stays whole
  // until the new one is complete.
  virtual bool ReplaceFile(const std::string& name, std::string_view bytes,
                           std::string& reason) = 0;
  // True when both names lead to one existing file.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;

  // The target report: created (replacing a file of that name), appended to
  // in order, closed. Closing a target that is not open does nothing and
  // succeeds.
  virtual bool CreateTarget(const std::string& name, std::string& reason) = 0;
  virtual bool AppendTarget(std::string_view bytes, std::string& reason) = 0;
  virtual bool CloseTarget(std::string& reason) = 0;

  // Seconds and microseconds of the time of day, for seeding.
  virtual unsigned long long TimeOfDay() = 0;
};

}  // namespace orv
