// The in-memory conversion against the real command-line program: the same
// runs in a scratch directory and in memory give the same console, exit
// status and files, byte for byte.
#include "convert/in_memory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Binary, so that line ends are compared as they are on disk. A missing file reads as empty.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before a program is started on it.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Example(const char* name) { return ReadAll(fs::path(ORV_EXAMPLES) / name); }
// examples/turn1.rep in a form a player may hold it in.
std::string Form(const char* name) { return ReadAll(fs::path(ORV_TEXT_FORMS) / name); }

// Only the LF is taken off by getline; a CR stays with its line, so CR LF ends survive. A last
// line without an LF gains one.
std::string WithoutLinesStarting(std::string text, const std::string& start) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) != 0) out += line + "\n";
  }
  return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Changes the first match only. Should the example no longer hold `from`, find gives npos and
  // replace throws, so the case cannot go on with an unchanged report.
  text.replace(text.find(from), from.size(), to);
  return text;
}

struct Outcome {
  std::vector<std::string> Console;
  int Status = 0;
};

// The command line in `dir`: the key (or nothing, for -1) on standard input.
// ORV_PROGRAM is a command: the program, or its runner and the program.
Outcome RunProgram(const fs::path& dir, const std::vector<std::string>& args, int key) {
  // The key and the console are kept beside `dir`, not in it, because ReadDirectory compares
  // everything found there. For -1 the file is empty, and the program meets the end of its input.
  WriteAll(dir / ".." / "key", key < 0 ? "" : std::string(1, static_cast<char>(key)));
  std::string command = "cd '" + dir.string() + "' && " ORV_PROGRAM;
  // The quotes keep an empty argument as an argument of its own, which the target name "" needs.
  // An argument may not hold a single quote itself.
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " <../key >../console";
  const int wait_status = std::system(command.c_str());
  Outcome out;
  // A program ended by a signal has no exit status; -1 matches none that a run returns.
  out.Status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  std::istringstream console(ReadAll(dir / ".." / "console"));
  for (std::string line; std::getline(console, line);) out.Console.push_back(line);
  return out;
}

// Takes every entry, so a temporary file left behind by the program shows up as a difference.
Files ReadDirectory(const fs::path& dir) {
  Files files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = ReadAll(entry.path());
  }
  return files;
}

struct Step {
  std::vector<std::string> Args;
  // The character on standard input, or -1 for none.
  int Key = -1;
  bool Prompted = false;  // the run asks for the key
};

// The steps run one after another on the same files: each finds what those before it wrote, such
// as the map of turn 0 when turn 1 is converted.
struct Case {
  const char* Name;
  Files Start;
  std::vector<Step> Steps;
};

std::vector<Case> Cases() {
  const std::string turn0 = Example("turn0.rep"), turn1 = Example("turn1.rep");
  return {
      {"turn 0, then turn 1",
       {{"turn0.rep", turn0}, {"turn1.rep", turn1}},
       {{{"turn0.rep"}}, {{"turn1.rep"}}}},
      {"later turn first, any key", {{"turn1.rep", turn1}}, {{{"turn1.rep"}, 'y', true}}},
      {"later turn first, ESC", {{"turn1.rep", turn1}}, {{{"turn1.rep"}, 27, true}}},
      {"later turn first, input ended", {{"turn1.rep", turn1}}, {{{"turn1.rep"}, -1, true}}},
      {"target names",
       {{"turn0.rep", turn0}},
       {{{"turn0.rep", "out.txt"}},
        {{"turn0.rep", "turn0.rep"}},
        {{"turn0.rep", "Alpha.map"}},
        {{"turn0.rep", "Alpha.map.tmp"}},
        {{"turn0.rep", ""}},
        {{"turn0.rep", "sub/out.rep"}},
        {{"turn0.rep", ".."}}}},
      {"no header line", {{"bad.rep", WithoutLinesStarting(turn1, "Orvane")}}, {{{"bad.rep"}}}},
      {"unsafe game name", {{"t.rep", Replaced(turn0, "Alpha", "../Alpha")}}, {{{"t.rep"}}}},
      {"a planet not seen",
       {{"turn0.rep", turn0}, {"t1.rep", WithoutLinesStarting(turn1, "Glow")}},
       {{{"turn0.rep"}}, {{"t1.rep"}}}},
      {"a map that does not fit", {{"turn1.rep", turn1}, {"Alpha.map", ""}}, {{{"turn1.rep"}}}},
      {"a report saved from mail",
       {{"turn1.eml", Form("mail_nested.eml")}},
       {{{"turn1.eml"}, 'y', true}}},
      {"a failed run after a good one",
       {{"turn0.rep", turn0}, {"t1.rep", Replaced(turn1, "20.00    30.00", "21.00    30.00")}},
       {{{"turn0.rep"}}, {{"t1.rep"}}}},
  };
}

TEST(ConvertInMemory, SameConsoleStatusAndFilesAsTheCommandLine) {
  // A null command asks whether there is a shell at all; 0 means no.
  if (std::system(nullptr) == 0) GTEST_SKIP() << "no shell to run the program";
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    const fs::path scratch =
        fs::temp_directory_path() / ("orv_in_memory_" + std::to_string(getpid()));
    // Cleared at the start as well, since a failed ASSERT leaves the test before the removal at
    // the end.
    fs::remove_all(scratch);
    fs::create_directories(scratch / "dir");
    for (const auto& [name, bytes] : c.Start) WriteAll(scratch / "dir" / name, bytes);
    // The folder's contents as the in-memory runs see them, kept in step with the real one.
    Files memory = c.Start;

    for (const Step& step : c.Steps) {
      SCOPED_TRACE(step.Args.size() > 1 ? step.Args[0] + " " + step.Args[1] : step.Args[0]);
      const Outcome program = RunProgram(scratch / "dir", step.Args, step.Key);

      MemoryInput input;
      input.SourceName = step.Args[0];
      // Each step's source must be among the files already: operator[] would add a missing one as
      // empty, and the comparison with the folder would then fail.
      input.SourceBytes = memory[step.Args[0]];
      // Without a second word TargetName is left unset, which is not the same as the "" that one
      // step passes.
      if (step.Args.size() > 1) input.TargetName = step.Args[1];
      for (const auto& [name, bytes] : memory) {
        if (name.ends_with(".map")) input.MapFiles[name] = bytes;
      }
      input.Key = step.Key;
      const MemoryResult result = ConvertInMemory(input);
      // Written back so that the next step starts from this result, as the program does from its
      // folder. A run that produced no target or map leaves the old file alone.
      if (result.Target) memory[result.TargetName] = *result.Target;
      if (result.Map) memory[result.MapName] = *result.Map;

      EXPECT_EQ(result.Console, program.Console);
      EXPECT_EQ(result.Status, program.Status);
      EXPECT_EQ(memory, ReadDirectory(scratch / "dir"));
      // An ASSERT, since the count is read through the optional just below.
      ASSERT_EQ(result.KeyReadAfter.has_value(), step.Prompted);
      if (step.Prompted) {
        EXPECT_EQ(result.Console.at(*result.KeyReadAfter - 1),
                  "To stop and switch reports now press ESC");
      }
    }
    fs::remove_all(scratch);
  }
}

// The page reads a report dropped on it as the command line does: each form
// gives the console, status, target and map of the report's own CR LF bytes,
// whether the input holds its bytes or the caller keeps them (as the page
// does, running the same bytes again after the prompt), which stay as they
// were.
TEST(ConvertInMemory, EveryFormConvertsAsTheReportItHolds) {
  auto convert = [](const std::string& name, const std::string& bytes, bool held) {
    MemoryInput input;
    input.SourceName = name;
    if (held) {
      input.HeldSource = bytes;
    } else {
      input.SourceBytes = bytes;
    }
    // A fixed seed, so that planet numbers drawn in a run cannot make two targets differ.
    input.Options.RandomSeed = 1;
    return ConvertInMemory(std::move(input));
  };
  const MemoryResult want = convert("turn1.rep", Example("turn1.rep"), false);
  // Were the reference run to fail, forms that failed in the same way would pass as equal.
  ASSERT_EQ(want.Status, 0);
  for (const char* name : {"turn1.rep", "lf.rep", "crcrlf.rep", "mark.rep", "mark_lf.rep",
                           "mail_8bit.eml", "mail_qp.eml", "mail_base64.eml", "mail_nested.eml",
                           "mail_forwarded.eml", "mail_cover_note.eml", "mail_lf.eml"}) {
    const std::string bytes = std::string(name) == "turn1.rep" ? Example(name) : Form(name);
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::string(name) + (held ? ", held" : ""));
      const std::string kept = bytes;
      const MemoryResult got = convert(name, kept, held);
      EXPECT_EQ(got.Console, want.Console);
      EXPECT_EQ(got.Status, want.Status);
      EXPECT_EQ(got.TargetName, want.TargetName);
      // Compared inside EXPECT_TRUE, so a mismatch does not print two whole reports.
      EXPECT_TRUE(got.Target == want.Target);
      EXPECT_TRUE(got.Map == want.Map);
      EXPECT_EQ(kept, bytes);
    }
  }
}

}  // namespace
}  // namespace orv
