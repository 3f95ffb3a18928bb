// A whole conversion in memory: the source report, the map files there are
// and the answer to the map prompt go in; the console, the target report and
// the map's new bytes come out. It is RunConverter behind a host that keeps
// everything in memory, so that a host without a file system (the page in
// the browser) gets the checks, the console lines and the bytes of the
// command line.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/run.h"

namespace orv {

struct MemoryInput {
  std::string SourceName;                 // the command line's first argument
  std::string SourceBytes;                // the source report's content
  std::optional<std::string> TargetName;  // the second argument, when one is given
  // The map files beside the source report, by file name ("Alpha.map"). The
  // run reads the one of its game, as the command line reads GAME.map from
  // the current directory; a game without one gets its map built.
  std::map<std::string, std::string> MapFiles;
  // The byte read at the map prompt (27 is ESC); -1 is input that has ended,
  // which goes on as any key but ESC does.
  int Key = -1;
  // Seeds the random planet numbers of own group tables, as the clock does
  // on the command line (see RunOptions for a fixed seed).
  unsigned long long TimeOfDay = 0;
  RunOptions Options;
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

MemoryResult ConvertInMemory(const MemoryInput& input);

}  // namespace orv
