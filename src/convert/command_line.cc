// The words of the command line, before any file is looked at.
#include "convert/command_line.h"

#include <cstddef>

namespace orv {
namespace {

constexpr std::string_view kSeeHelp = "; see orv2kvar --help";

// A decimal number from 0 to 4294967295, digits only.
std::optional<std::uint32_t> ParseSeed(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// An option that takes a value, as "--name VALUE" or "--name=VALUE" (and
// for -C only as "-C VALUE"): true when `arg` is it. `i` moves past the
// value; `value` is empty when none follows.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view short_name,
               std::string_view long_name, std::optional<std::string>& value) {
  const std::string& arg = args[i];
  if (arg == short_name || arg == long_name) {
    if (i + 1 < args.size()) value = args[++i];
    return true;
  }
  if (arg.size() > long_name.size() && arg.starts_with(long_name) && arg[long_name.size()] == '=') {
    value = arg.substr(long_name.size() + 1);
    return true;
  }
  return false;
}

std::optional<MapPrompt> ParseMapPrompt(std::string_view text) {
  if (text == "ask") return MapPrompt::kAsk;
  if (text == "build") return MapPrompt::kBuild;
  if (text == "stop") return MapPrompt::kStop;
  return std::nullopt;
}

// The names after the options: SOURCE and TARGET, nothing more. A TARGET
// that looks like an option is a word put in the wrong place
// ("orv2kvar turn0.rep --help"), never a file to create, unless "--" said
// that every word from SOURCE on is a name. Empty when they are fine.
std::string CheckNames(const std::vector<std::string>& files, bool after_dashes) {
  if (files.size() >= 2 && !after_dashes && files[1].size() >= 2 && files[1][0] == '-') {
    return "Target report " + files[1] + " looks like an option; a file of that name is ./" +
           files[1];
  }
  if (files.size() > 2) {
    return "Unexpected argument " + files[2] +
           ": give one source report and at most one target (--each converts several reports)";
  }
  return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  const auto usage_error = [&line](std::string text) {
    line.What = CommandLine::Action::kUsageError;
    line.Error = std::move(text) + std::string(kSeeHelp);
    return line;
  };
  std::size_t i = 0;
  bool after_dashes = false;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is a name; so is every word after "--".
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--") {
      ++i;
      after_dashes = true;
      break;
    }
    if (arg == "--help") {
      line.What = CommandLine::Action::kHelp;
      return line;
    }
    if (arg == "--version") {
      line.What = CommandLine::Action::kVersion;
      return line;
    }
    if (arg == "-q" || arg == "--quiet") {
      line.Quiet = true;
      continue;
    }
    if (arg == "--each") {
      line.Each = true;
      continue;
    }
    std::optional<std::string> value;
    if (TakeValue(args, i, "-C", "--directory", value)) {
      if (!value) return usage_error("Option " + arg + " needs a directory");
      line.Directories.push_back(*value);
      continue;
    }
    if (TakeValue(args, i, "", "--seed", value)) {
      if (!value) return usage_error("Option --seed needs a number from 0 to 4294967295");
      line.RandomSeed = ParseSeed(*value);
      if (!line.RandomSeed) {
        return usage_error("Seed must be a number from 0 to 4294967295, not " + *value);
      }
      continue;
    }
    if (TakeValue(args, i, "", "--map-prompt", value)) {
      if (!value) return usage_error("Option --map-prompt needs ask, build or stop");
      line.Prompt = ParseMapPrompt(*value);
      if (!line.Prompt) return usage_error("Map prompt must be ask, build or stop, not " + *value);
      continue;
    }
    // No option: the source, if a file of that name exists.
    line.SourceMayBeOption = true;
    break;
  }
  line.Files.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  // Every FILE of --each is a source: none is a target, and there may be many.
  std::string error = line.Each ? std::string() : CheckNames(line.Files, after_dashes);
  if (!error.empty()) {
    line.What = CommandLine::Action::kUsageError;
    line.Error = std::move(error);
  }
  return line;
}

std::string UnknownOptionText(std::string_view arg) {
  return "Unknown option " + std::string(arg) + std::string(kSeeHelp);
}

std::string SourceShownName(const std::string& name) {
  return name == kStandardStream ? "standard input" : name;
}

std::string TargetShownName(const std::string& name) {
  return name == kStandardStream ? "standard output" : name;
}

}  // namespace orv
