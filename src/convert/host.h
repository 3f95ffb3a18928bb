// What a run needs of the world outside it: the console, three files and the
// lock that lets one run at a time own a game's map.
//
// The program puts the real console and file system behind this interface;
// the page, the tests and the fuzzer run whole conversions in memory behind
// it (convert/in_memory.h). Only the conversion layer calls a host; the
// layers below it cannot even name one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "text/byte_block.h"

namespace orv {

// The system's text for an error number, as every host gives its reasons.
// Example: SystemReason(ENOENT) -> "No such file or directory".
inline std::string SystemReason(int error) { return std::generic_category().message(error); }

class Host {
 public:
  enum class ReadResult {
    kOk,
    kMissing,     // there is no file of that name
    kCannotOpen,  // it exists but cannot be opened (a directory, no permission)
    kNotRegular,  // a pipe, a device or another special file, where only a regular file will do
    kTooLarge,    // it holds more than the limit's bytes
    kError,       // it was opened but reading it failed
  };

  // How much of what kind of file a read takes.
  struct ReadLimits {
    std::size_t MaxBytes;    // a file of more bytes gives kTooLarge
    bool RegularOnly;        // anything but a regular file gives kNotRegular;
                             // opening such a file never waits (a FIFO)
    bool StartOnly = false;  // a file of more bytes gives kOk and its first
                             // MaxBytes bytes instead
  };

  enum class LockResult {
    kLocked,       // the run holds the lock until UnlockFile
    kBusy,         // another run holds it (only when not waiting)
    kUnavailable,  // no lock can be made there: nothing may be created in the folder
    kNoLocks,      // the file system has no locks; the run goes on without one, the lock
                   // file it made removed, and `reason` says why
    kError,        // the lock could not be taken (something other than a regular file
                   // stands at the name, or someone's lock cannot be opened); `reason`
                   // says why
  };

  // What stands at a name, the name itself not followed.
  enum class EntryType {
    kNone,       // nothing: the name is free
    kRegular,    // a regular file
    kLink,       // a symbolic link, or on Windows any reparse point
    kDirectory,  // a directory
    kOther,      // a FIFO, a device or a socket
  };

  virtual ~Host() = default;

  // One console line; the host adds the line end.
  virtual void PrintLine(std::string_view line) = 0;
  // From now on the console's lines go to the standard error stream, so that
  // the standard output carries the target report alone. A host with a
  // console of its own keeps it.
  virtual void ConsoleToErrorStream() {}
  // One key press without echo or Enter: its byte, or -1 when input has ended.
  virtual int ReadKey() = 0;
  // True when ReadKey would wait for a person's key press at a terminal (or
  // a console), not take a byte of a file or a pipe.
  virtual bool KeyFromTerminal() { return false; }

  // Reads a whole file, or its start (ReadLimits::StartOnly); on anything
  // but kOk `reason` holds the system's text. The name "-" is the standard
  // input, for a host that has one (a file of that name is "./-"); the key is
  // then read from the terminal.
  virtual ReadResult ReadFile(const std::string& name, const ReadLimits& limits, std::string& bytes,
                              std::string& reason) = 0;
  // As ReadFile, into memory that can be kept as it is (the source report's):
  // a host that reads straight into memory of its own allocates it here.
  virtual ReadResult ReadFileBlock(const std::string& name, const ReadLimits& limits,
                                   ByteBlock& bytes, std::string& reason) {
    std::string text;
    const ReadResult result = ReadFile(name, limits, text, reason);
    bytes = ByteBlock(std::move(text));
    return result;
  }
  // A block of `size` bytes, not cleared, for a large table a run builds
  // (the source report's line index): a host whose own memory serves large
  // blocks better than the free store allocates it here.
  virtual ByteBlock AllocateBlock(std::size_t size) { return ByteBlock::Uninitialized(size); }
  // Replaces the file `name` with `bytes` as one step: the old content stays
  // whole until the new one is complete. A host that writes the new content
  // beside the old first writes it to `temp`, a file it creates anew (never
  // opening a file or link that stands there already), with the permission
  // bits and, where it may, the owner of the file it replaces; when those
  // cannot be given to it, nothing is replaced and `reason` says why.
  virtual bool ReplaceFile(const std::string& name, const std::string& temp, std::string_view bytes,
                           std::string& reason) = 0;
  // The name of the file that `name` leads to once the symbolic links it
  // names are followed, or would lead to once created; `name` itself when it
  // is no link. Only the final name is followed, not the folders on the way.
  virtual std::string ResolveLinks(const std::string& name) = 0;
  // True when `a`, followed through symbolic links, comes to the place `b`
  // (which is taken as it stands, not followed): one existing file by two
  // names, or one final name in one folder, whether or not a file stands
  // there yet.
  virtual bool SamePlace(const std::string& a, const std::string& b) = 0;

  // What stands at `name`, not followed through a link at the name itself.
  // A host whose files are all regular ones (one in memory) may keep this
  // answer, which knows links by ResolveLinks and takes anything else for a
  // regular file or nothing.
  virtual EntryType Lookup(const std::string& name) {
    return ResolveLinks(name) != name ? EntryType::kLink : EntryType::kRegular;
  }

  // Takes the lock of that name, which no other run can hold at the same
  // time; it is released by UnlockFile and dies with the process. Without
  // `wait` a lock that another run holds gives kBusy at once. A host whose
  // lock is a file makes it at the name, or locks the regular file that
  // stands there already (never through a link, never anything else).
  virtual LockResult LockFile(const std::string& name, bool wait, std::string& reason) = 0;
  // Releases the lock, when one is held. A lock file that the run made
  // goes with it; one that it found at the name stays as it was.
  virtual void UnlockFile() = 0;

  // The target report: created (replacing a file of that name), appended to
  // in order, closed. Without `follow_links` the name must hold a regular
  // file or nothing: a symbolic link at the name is never followed, and
  // anything else (a FIFO, a device) is never waited on; creating fails
  // instead, with "not a regular file" for the latter. Closing a target that
  // is not open does nothing and succeeds.
  // The name "-" is the standard output, for a host that has one.
  virtual bool CreateTarget(const std::string& name, bool follow_links, std::string& reason) = 0;
  virtual bool AppendTarget(std::string_view bytes, std::string& reason) = 0;
  virtual bool CloseTarget(std::string& reason) = 0;

  // Seconds and microseconds of the time of day, for seeding.
  virtual unsigned long long TimeOfDay() = 0;

  // Makes `folder` the current directory, which every relative name is
  // taken in from then on; false with `reason` when it cannot be entered. A
  // host without folders has none to enter.
  virtual bool EnterDirectory(const std::string& folder, std::string& reason) {
    (void)folder;
    reason = "there are no folders here";
    return false;
  }
};

// A host that hands every call on to another one: a host that changes or
// checks a few calls derives from it and overrides only those. Every call is
// handed on, ReadFileBlock too: a wrapper that changes how files are read
// overrides both reads.
class HostWrapper : public Host {
 public:
  explicit HostWrapper(Host& target) : target_(target) {}

  Host& Target() { return target_; }

  void PrintLine(std::string_view line) override { target_.PrintLine(line); }
  void ConsoleToErrorStream() override { target_.ConsoleToErrorStream(); }
  int ReadKey() override { return target_.ReadKey(); }
  bool KeyFromTerminal() override { return target_.KeyFromTerminal(); }
  ReadResult ReadFile(const std::string& name, const ReadLimits& limits, std::string& bytes,
                      std::string& reason) override {
    return target_.ReadFile(name, limits, bytes, reason);
  }
  ReadResult ReadFileBlock(const std::string& name, const ReadLimits& limits, ByteBlock& bytes,
                           std::string& reason) override {
    return target_.ReadFileBlock(name, limits, bytes, reason);
  }
  ByteBlock AllocateBlock(std::size_t size) override { return target_.AllocateBlock(size); }
  bool ReplaceFile(const std::string& name, const std::string& temp, std::string_view bytes,
                   std::string& reason) override {
    return target_.ReplaceFile(name, temp, bytes, reason);
  }
  std::string ResolveLinks(const std::string& name) override { return target_.ResolveLinks(name); }
  bool SamePlace(const std::string& a, const std::string& b) override {
    return target_.SamePlace(a, b);
  }
  EntryType Lookup(const std::string& name) override { return target_.Lookup(name); }
  LockResult LockFile(const std::string& name, bool wait, std::string& reason) override {
    return target_.LockFile(name, wait, reason);
  }
  void UnlockFile() override { target_.UnlockFile(); }
  bool CreateTarget(const std::string& name, bool follow_links, std::string& reason) override {
    return target_.CreateTarget(name, follow_links, reason);
  }
  bool AppendTarget(std::string_view bytes, std::string& reason) override {
    return target_.AppendTarget(bytes, reason);
  }
  bool CloseTarget(std::string& reason) override { return target_.CloseTarget(reason); }
  unsigned long long TimeOfDay() override { return target_.TimeOfDay(); }
  bool EnterDirectory(const std::string& folder, std::string& reason) override {
    return target_.EnterDirectory(folder, reason);
  }

 private:
  Host& target_;
};

}  // namespace orv
