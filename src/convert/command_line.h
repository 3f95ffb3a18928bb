// The command line: options first, then the source report and the target.
//
//   orv2kvar [-q] [--seed N] [--map-prompt ask|build|stop] [-C DIR]... [--] SOURCE [TARGET]
//   orv2kvar [-q] [--seed N] [--map-prompt ask|build|stop] [-C DIR]... --each [--] FILE...
//
// Parsed here, beside the conversion, so that every host (the program, the
// page, a library caller) reads the same words the same way. The parse is a
// pure function of the words; what needs the file system (entering the
// folders, telling an unknown option from a file of that name) is left to
// the conversion, which does it through its host.
//
// Example: {"-q", "--seed", "7", "turn5.rep", "-"} -> Quiet, seed 7,
// Files {"turn5.rep", "-"}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// As SOURCE the standard input, as TARGET the standard output; a file of
// that name is "./-".
inline constexpr std::string_view kStandardStream = "-";

// How a run answers the prompt it shows before building a map from a report
// of a later turn.
enum class MapPrompt {
  kAsk,    // shows the prompt and reads a key: ESC stops, any other goes on
  kBuild,  // builds the map, as any key but ESC does; no key is read
  kStop,   // stops, as ESC does; no key is read
};

struct CommandLine {
  enum class Action {
    kConvert,     // convert Files[0] (the usage line when there is none)
    kHelp,        // --help
    kVersion,     // --version
    kUsageError,  // Error says what is wrong
  };
  Action What = Action::kConvert;
  std::vector<std::string> Directories;  // -C DIR, --directory=DIR: entered in order
  std::optional<std::uint32_t> RandomSeed;
  std::optional<MapPrompt> Prompt;  // --map-prompt
  bool Quiet = false;
  // --each: every one of Files is a source, their reports converted one
  // after the other (convert/each.h), each to its made-up target name.
  bool Each = false;
  // SOURCE and TARGET, and any word after them (which makes a usage error);
  // with --each, the FILEs.
  std::vector<std::string> Files;
  // Files[0] starts with "-" and is no option: it is the source when a file
  // of that name exists, and an unknown option otherwise. A usage error in
  // the words after it is told only once it is known to be a file.
  bool SourceMayBeOption = false;
  std::string Error;  // the console line of a usage error
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The console line for an unknown option.
// Example: UnknownOptionText("-h") -> "Unknown option -h; see orv2kvar --help".
std::string UnknownOptionText(std::string_view arg);

// How the console names a file: "-" is "standard input" as the source and
// "standard output" as the target; any other name stands as it is.
std::string SourceShownName(const std::string& name);
std::string TargetShownName(const std::string& name);

}  // namespace orv
