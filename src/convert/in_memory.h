// Conversions in memory: the one host without a file system, and a whole
// conversion behind it.
//
// InMemoryHost keeps the console, the files, the key presses, links and the
// lock in plain fields, so that the page in the browser, the tests and the
// fuzzer run whole conversions with the checks, the console lines and the
// bytes of the command line. ConvertInMemory is ConvertReport behind one,
// set up from a MemoryInput and read back into a MemoryResult.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.h"
#include "convert/host.h"

namespace orv {

// The files lie in one folder; a name is the place it names unless Links
// sends it elsewhere. Every file and lock operation is logged in order.
class InMemoryHost : public Host {
 public:
  std::map<std::string, std::string> Files;  // name -> bytes
  // Files whose bytes the caller keeps for as long as the host reads them
  // (name -> bytes), read where they stand: ReadFileBlock hands them over
  // without a copy. A file replaced or created under such a name goes to
  // Files, the caller's bytes left as they are.
  std::map<std::string, std::string_view> HeldFiles;
  std::vector<std::string> Console;  // the lines printed, without line ends
  // The bytes of standard input, read one a key press; past them input has
  // ended (-1).
  std::string Keys;
  // When the run read its first key: the number of console lines by then.
  std::optional<std::size_t> KeyReadAfter;
  // The keys come from a terminal, where someone waits on the prompt.
  bool Terminal = false;
  std::map<std::string, std::string> Links;  // a symbolic link's name -> where it leads
  bool BusyLock = false;                   // another run holds the lock when it is first asked for
  unsigned long long Clock = 0;            // what TimeOfDay answers
  std::vector<std::string> Log;            // "read NAME", "lock NAME", "replace NAME", ...
  std::string TargetName;                  // the target created last
  std::optional<std::string> MapReplaced;  // the name of the file replaced last
  // Room made for the target when it is created, so that a large one is not
  // moved again and again as it grows (its size is not known before).
  std::size_t TargetReserve = 0;

  bool LockHeld() const { return lock_held_; }
  // The console lines, each followed by "\n".
  std::string ConsoleText() const {
    std::string out;
    for (const std::string& line : Console) out += line + "\n";
    return out;
  }

  void PrintLine(std::string_view line) override { Console.emplace_back(line); }
  int ReadKey() override {
    if (!KeyReadAfter) KeyReadAfter = Console.size();
    return key_pos_ < Keys.size() ? static_cast<unsigned char>(Keys[key_pos_++]) : -1;
  }
  bool KeyFromTerminal() override { return Terminal; }
  unsigned long long TimeOfDay() override { return Clock; }

  // A file needs a name: "" is never found.
  ReadResult ReadFile(const std::string& name, const ReadLimits& limits, std::string& bytes,
                      std::string& reason) override;
  // A held file's bytes where they stand; any other file's as ReadFile
  // gives them.
  ReadResult ReadFileBlock(const std::string& name, const ReadLimits& limits, ByteBlock& bytes,
                           std::string& reason) override;
  // Written whole in one step: there is no temporary file to make.
  bool ReplaceFile(const std::string& name, const std::string& temp, std::string_view bytes,
                   std::string& reason) override;
  std::string ResolveLinks(const std::string& name) override {
    const auto it = Links.find(name);
    return it == Links.end() ? name : it->second;
  }
  bool SamePlace(const std::string& a, const std::string& b) override {
    return ResolveLinks(a) == b;
  }

  LockResult LockFile(const std::string& name, bool wait, std::string& reason) override;
  void UnlockFile() override {
    if (lock_held_) Log.push_back("unlock");
    lock_held_ = false;
  }

  // One folder with no folders in it, as the command line finds a new
  // directory: a name must name a file there.
  bool CreateTarget(const std::string& name, bool follow_links, std::string& reason) override;
  bool AppendTarget(std::string_view bytes, std::string&) override {
    if (!target_open_) return false;
    Files[TargetName].append(bytes);
    return true;
  }
  bool CloseTarget(std::string&) override {
    target_open_ = false;
    return true;
  }

 private:
  std::size_t key_pos_ = 0;
  bool lock_held_ = false;
  bool target_open_ = false;
};

struct MemoryInput {
  std::string SourceName;   // the command line's first argument
  std::string SourceBytes;  // the source report's content
  // In place of SourceBytes: the content of a source report that the caller
  // keeps (a run again reads it again), read where it stands during the run.
  std::optional<std::string_view> HeldSource;
  std::optional<std::string> TargetName;  // the second argument, when one is given
  // The map files beside the source report, by file name ("Alpha.map"). The
  // run reads the one of its game, as the command line reads GAME.map from
  // the current directory; a game without one gets its map built.
  std::map<std::string, std::string> MapFiles;
  // The byte read at the map prompt (27 is ESC); -1 is input that has ended,
  // which goes on as any key but ESC does.
  int Key = -1;
  // Seeds the random planet numbers of own group tables, as the clock does
  // on the command line (see ConvertOptions for a fixed seed).
  unsigned long long TimeOfDay = 0;
  ConvertOptions Options;
};

struct MemoryResult {
  std::vector<std::string> Console;  // the lines printed, without line ends
  int Status = 0;                    // the exit status
  // When the run read a key at the map prompt: the number of console lines
  // printed by then (the prompt's lines being the last of them).
  std::optional<std::size_t> KeyReadAfter;
  std::string TargetName;             // the name the target report was created under
  std::optional<std::string> Target;  // the target report's bytes; none: not created
  std::string MapName;                // the map file written, when one was
  std::optional<std::string> Map;     // its new bytes; none: no map file was written
};

// ConvertReport behind an InMemoryHost that holds the input's files. The
// source report is read where it stands in the input, never copied.
MemoryResult ConvertInMemory(const MemoryInput& input);
// The same, taking the input's map files over instead of copying them.
MemoryResult ConvertInMemory(MemoryInput&& input);

}  // namespace orv
