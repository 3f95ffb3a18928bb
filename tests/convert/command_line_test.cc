// The words of the command line, and what a run does with them.
#include "convert/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/in_memory.h"
#include "support/crlf.h"

namespace orv {
namespace {

using Action = CommandLine::Action;
using Args = std::vector<std::string>;

// The rows fix where the reading of options stops: at "--", at the first word that is no known
// option, or at --help or --version, after which no words are kept. Thus "-q -h t.rep" sets Quiet,
// then leaves "-h" and "t.rep" as files, while "-q --help -x" gives kHelp with no files and no
// complaint about "-x".
TEST(ParseCommandLine, OptionsBeforeTheSource) {
  struct Case {
    Args In;
    Action What;
    Args Dirs;
    // Empty means no --seed was given, which differs from a seed of 0: "--seed 0 t" must give 0u,
    // not an empty value.
    std::optional<std::uint32_t> Seed;
    bool Quiet;
    Args Files;
    // True when the first name starts with a dash, is no known option and was not put after "--".
    // The parser cannot tell whether such a file exists, so it reports no error and leaves the
    // decision to the run. "-" alone does not count.
    bool MayBeOption;
  };
  // Options that take a value take the next word whatever it looks like: "-C -q t.rep" means a
  // folder "-q", and Quiet stays false. Folders add up in the order given, but of two seeds the
  // later wins: "--seed 007 --seed 8" gives 8. Short options take no joined value, so "-Cdir" is a
  // possible file name.
  const Case cases[] = {
      {{}, Action::kConvert, {}, {}, false, {}, false},
      {{"--", "t.rep", "--seed"}, Action::kConvert, {}, {}, false, {"t.rep", "--seed"}, false},
      {{"-", "-"}, Action::kConvert, {}, {}, false, {"-", "-"}, false},
      {{"-q", "--quiet", "t.rep"}, Action::kConvert, {}, {}, true, {"t.rep"}, false},
      {{"-C", "a", "--directory=b", "--directory", "c", "t.rep"},
       Action::kConvert,
       {"a", "b", "c"},
       {},
       false,
       {"t.rep"},
       false},
      {{"-C", "-q", "t.rep"}, Action::kConvert, {"-q"}, {}, false, {"t.rep"}, false},
      {{"--directory=", "t"}, Action::kConvert, {""}, {}, false, {"t"}, false},
      {{"--seed", "0", "t"}, Action::kConvert, {}, 0u, false, {"t"}, false},
      {{"--seed=4294967295", "t"}, Action::kConvert, {}, 4294967295u, false, {"t"}, false},
      {{"--seed", "007", "--seed", "8", "t"}, Action::kConvert, {}, 8u, false, {"t"}, false},
      {{"--", "-q", "x"}, Action::kConvert, {}, {}, false, {"-q", "x"}, false},
      {{"--", "--", "x"}, Action::kConvert, {}, {}, false, {"--", "x"}, false},
      {{"--"}, Action::kConvert, {}, {}, false, {}, false},
      {{"-q", "-h", "t.rep"}, Action::kConvert, {}, {}, true, {"-h", "t.rep"}, true},
      {{"--quiet=1"}, Action::kConvert, {}, {}, false, {"--quiet=1"}, true},
      {{"-Cdir"}, Action::kConvert, {}, {}, false, {"-Cdir"}, true},
      {{"-q", "--help", "-x"}, Action::kHelp, {}, {}, true, {}, false},
      {{"--seed", "1", "--version", "t"}, Action::kVersion, {}, 1u, false, {}, false},
      {{"--help", "out.rep"}, Action::kHelp, {}, {}, false, {}, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.In);
    SCOPED_TRACE(::testing::PrintToString(c.In));
    EXPECT_EQ(line.What, c.What);
    EXPECT_EQ(line.Directories, c.Dirs);
    EXPECT_EQ(line.RandomSeed, c.Seed);
    EXPECT_EQ(line.Quiet, c.Quiet);
    EXPECT_EQ(line.Files, c.Files);
    EXPECT_EQ(line.SourceMayBeOption, c.MayBeOption);
    // No row here is an error, not even one with an unknown option such as "-h", since that may
    // still be a file.
    EXPECT_EQ(line.Error, "");
  }
}

// A seed is plain decimal digits that fit 32 bits. 4294967296 is 2^32, one past the largest; the
// row of nines does not fit 64 bits either, so a parser that let the number wrap around would be
// caught. Signs, a leading blank, "0x" and an empty value are refused, and the message repeats the
// value as typed, hence the two blanks before the 1 of " 1".
TEST(ParseCommandLine, UsageErrors) {
  const std::pair<Args, std::string> cases[] = {
      {{"-C"}, "Option -C needs a directory"},
      {{"-q", "--directory"}, "Option --directory needs a directory"},
      {{"--seed"}, "Option --seed needs a number from 0 to 4294967295"},
      {{"--seed", "4294967296", "t"}, "Seed must be a number from 0 to 4294967295, not 4294967296"},
      {{"--seed", "-1", "t"}, "Seed must be a number from 0 to 4294967295, not -1"},
      {{"--seed", "+1", "t"}, "Seed must be a number from 0 to 4294967295, not +1"},
      {{"--seed", " 1", "t"}, "Seed must be a number from 0 to 4294967295, not  1"},
      {{"--seed", "0x10", "t"}, "Seed must be a number from 0 to 4294967295, not 0x10"},
      {{"--seed=", "t"}, "Seed must be a number from 0 to 4294967295, not "},
      {{"--seed", "99999999999999999999999", "t"},
       "Seed must be a number from 0 to 4294967295, not 99999999999999999999999"},
  };
  for (const auto& [args, error] : cases) {
    const CommandLine line = ParseCommandLine(args);
    // The first word labels a failure, so a row of this table must have at least one word.
    EXPECT_EQ(line.What, Action::kUsageError) << args[0];
    // The table leaves out the hint that ends these messages; it is added here. The errors about
    // names after the options come without it and are compared whole in their own test.
    EXPECT_EQ(line.Error, error + "; see orv2kvar --help");
  }
}

// An absent option gives an empty value, kept apart from an explicit "ask", because the two print
// differently in a quiet run away from a terminal or leave that choice to the run. As with seeds,
// the last answer given wins.
TEST(ParseCommandLine, MapPromptAnswers) {
  const std::pair<Args, std::optional<MapPrompt>> cases[] = {
      {{"t.rep"}, std::nullopt},
      {{"--map-prompt", "ask", "t.rep"}, MapPrompt::kAsk},
      {{"--map-prompt=build", "t.rep"}, MapPrompt::kBuild},
      {{"--map-prompt", "build", "--map-prompt=stop", "t.rep"}, MapPrompt::kStop},
  };
  for (const auto& [args, prompt] : cases) {
    const CommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.What, Action::kConvert) << line.Error;
    EXPECT_EQ(line.Prompt, prompt) << args[0];
    EXPECT_EQ(line.Files, Args{"t.rep"});
  }
  // Answers are matched exactly, so "Build" is refused. With the answer forgotten, "--map-prompt
  // t.rep" takes the source's name as the answer, and the message names t.rep.
  const std::pair<Args, std::string> errors[] = {
      {{"--map-prompt"}, "Option --map-prompt needs ask, build or stop"},
      {{"--map-prompt", "Build", "t"}, "Map prompt must be ask, build or stop, not Build"},
      {{"--map-prompt=", "t"}, "Map prompt must be ask, build or stop, not "},
      {{"--map-prompt", "t.rep"}, "Map prompt must be ask, build or stop, not t.rep"},
  };
  for (const auto& [args, error] : errors) {
    const CommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.What, Action::kUsageError);
    EXPECT_EQ(line.Error, error + "; see orv2kvar --help");
  }
}

// After the options: SOURCE and TARGET, and a TARGET that is no option.
TEST(ParseCommandLine, NamesAfterTheOptions) {
  // Follows the argument that was one too many. For the empty third name in the table the message
  // therefore reads "Unexpected argument : give one...".
  const std::string kMany =
      ": give one source report and at most one target (--each converts several reports)";
  // A target that looks like an option is reported ahead of a third name: "t.rep -x y" complains
  // of -x, not of y. After "--" the same -x is a plain name, so there the complaint is about the
  // third, -y.
  const struct {
    Args In;
    std::string Error;
    bool MayBeOption;
  } cases[] = {
      {{"t.rep", "--help"},
       "Target report --help looks like an option; a file of that name is ./--help",
       false},
      {{"t.rep", "-q"},
       "Target report -q looks like an option; a file of that name is ./-q",
       false},
      {{"t.rep", "--"},
       "Target report -- looks like an option; a file of that name is ./--",
       false},
      {{"-q", "t.rep", "-x", "y"},
       "Target report -x looks like an option; a file of that name is ./-x",
       false},
      {{"a.rep", "b.rep", "c.rep"}, "Unexpected argument c.rep" + kMany, false},
      {{"a.rep", "-", ""}, "Unexpected argument " + kMany, false},
      {{"--", "a.rep", "-x", "-y"}, "Unexpected argument -y" + kMany, false},
      // Told only once "-h" turns out to be a file; an unknown option first.
      {{"-h", "-q"}, "Target report -q looks like an option; a file of that name is ./-q", true},
      // Names, not options: "-" alone, and anything after "--".
      {{"t.rep", "-"}, "", false},
      {{"--", "t.rep", "-x"}, "", false},
      {{"--", "-", "--help"}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.In));
    const CommandLine line = ParseCommandLine(c.In);
    // The expected action follows from the message: a row with an empty Error must parse as a
    // conversion.
    EXPECT_EQ(line.What, c.Error.empty() ? Action::kConvert : Action::kUsageError);
    EXPECT_EQ(line.Error, c.Error);
    // For "-h -q" both this mark and an error are set. The run must look for a file "-h" before it
    // chooses which message to print.
    EXPECT_EQ(line.SourceMayBeOption, c.MayBeOption);
  }
}

// A folder in memory: names that hold nothing are missing, a folder can be
// entered, and what the run asked of the console is logged.
class Folder : public InMemoryHost {
 public:
  // Folders entered with success, in order; a refused one is not added.
  std::vector<std::string> Entered;
  bool ConsoleMoved = false;

  // Asks with count, which adds no entry. Indexing with [] would create the name, and the tests
  // that count the files afterwards would see it.
  EntryType Lookup(const std::string& name) override {
    return Files.count(name) != 0 ? EntryType::kRegular : EntryType::kNone;
  }
  // The name "missing" is the one that fails, and its reason ends up in the run's message.
  // Entering a folder does not change how names are looked up: Files stays one flat set.
  bool EnterDirectory(const std::string& folder, std::string& reason) override {
    if (folder == "missing") {
      reason = "No such file or directory";
      return false;
    }
    Entered.push_back(folder);
    return true;
  }
  void ConsoleToErrorStream() override { ConsoleMoved = true; }
};

// Opened as binary so that line ends reach the converter as they are on disk. A file that cannot
// be opened gives an empty string here, and the failure shows in the test that uses it.
std::string Example(const std::string& name) {
  std::ifstream in(std::string(ORV_EXAMPLES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Two console lines, so the first line of a run's own output is Console[2].
const std::string kBannerLines =
    "Rep-converter Orvane v3.5x/VX -> Orvane KVAR\n" + std::string(kVersionLine) + "\n";

// The statuses tell a badly formed command line from a folder that cannot be entered. The latter
// is found only once the line has parsed, which is why three names win over "-C missing".
TEST(ConvertReport, UsageErrorsReadAndWriteNothing) {
  const struct {
    Args In;
    int Status;
    std::string Line;
  } cases[] = {
      {{"-h"}, kStatusUsage, "Unknown option -h; see orv2kvar --help"},
      {{"-q", "--seed", "1", "-V", "turn0.rep"},
       kStatusUsage,
       "Unknown option -V; see orv2kvar --help"},
      {{"--seed", "x", "turn0.rep"},
       kStatusUsage,
       "Seed must be a number from 0 to 4294967295, not x; see orv2kvar --help"},
      {{"-C", "game", "-C", "missing", "turn0.rep"},
       kStatusNoInput,
       "Cannot enter directory missing: No such file or directory"},
      {{"turn0.rep", "--help"},
       kStatusUsage,
       "Target report --help looks like an option; a file of that name is ./--help"},
      // Said before a folder is entered.
      {{"-C", "missing", "turn0.rep", "a.rep", "b.rep"},
       kStatusUsage,
       "Unexpected argument b.rep: give one source report and at most one target (--each "
       "converts several reports)"},
      // No file "-h": an unknown option, whatever follows it.
      {{"-h", "-q"}, kStatusUsage, "Unknown option -h; see orv2kvar --help"},
  };
  for (const auto& [args, want_status, error] : cases) {
    Folder host;
    host.Files["turn0.rep"] = Example("turn0.rep");
    EXPECT_EQ(ConvertReport(host, args), want_status) << error;
    // The banner as for the usage line, unless -q came first.
    EXPECT_EQ(host.ConsoleText(), (args[0] == "-q" ? "" : kBannerLines) + error + "\n");
    EXPECT_TRUE(host.Log.empty()) << error;
    // Still the source alone: neither a report nor a map was added.
    EXPECT_EQ(host.Files.size(), 1u);
  }
}

TEST(ConvertReport, OptionLikeNamesOfFilesThatExist) {
  Folder host;
  host.Files["-h"] = Example("turn0.rep");
  EXPECT_EQ(ConvertReport(host, {"-h", "out.rep"}), 0);
  EXPECT_EQ(host.Console.back(), "All done, result in out.rep");
  // With a target named, the report does not also appear under its default name, which for this
  // turn is Human000.rep.
  EXPECT_EQ(host.Files.count("Human000.rep"), 0u);
  // A file "-h" is a source; a target "-q" is still no name.
  Folder refused;
  // The same words as the last row of the usage error test, but here the file "-h" exists, so the
  // complaint moves from the source to the target.
  refused.Files["-h"] = Example("turn0.rep");
  EXPECT_EQ(ConvertReport(refused, {"-h", "-q"}), kStatusUsage);
  EXPECT_EQ(refused.Console.back(),
            "Target report -q looks like an option; a file of that name is ./-q");
  EXPECT_TRUE(refused.Log.empty());

  Folder after_dashes;
  after_dashes.Files["-q"] = Example("turn0.rep");
  EXPECT_EQ(ConvertReport(after_dashes, {"--", "-q"}), 0);
  EXPECT_EQ(after_dashes.Files.count("Human000.rep"), 1u);
  // Runs in the folder the first run has already written to.
  EXPECT_EQ(ConvertReport(after_dashes, {"--", "-q", "-r"}), 0);
  EXPECT_EQ(after_dashes.Console.back(), "All done, result in -r");
}

TEST(ConvertReport, HelpAndVersionAmongTheOptions) {
  // The second command line shows that -q does not silence --version, and that t.rep, which the
  // folder lacks, causes no failure.
  for (const Args& args : {Args{"--version"}, Args{"-q", "--version", "t.rep"}}) {
    Folder host;
    EXPECT_EQ(ConvertReport(host, args), 0);
    EXPECT_EQ(host.ConsoleText(), kBannerLines);
  }
  Folder help;
  // Entering "missing" would fail and "-x" is unknown, so status 0 shows that --help wins over
  // what stands on either side of it.
  EXPECT_EQ(ConvertReport(help, {"-C", "missing", "--help", "-x"}), 0);
  EXPECT_EQ(help.Console[2], "USAGE orv2kvar.exe <rep.rep> [<outrep.rep>]");
  EXPECT_NE(help.ConsoleText().find("  -q, --quiet "), std::string::npos);
  // A position of 0 means the last line starts with this text; what follows it is left open.
  EXPECT_EQ(help.Console.back().find("Console messages and exit statuses: see "), 0u);
  EXPECT_TRUE(help.Entered.empty());
  EXPECT_TRUE(help.Log.empty());
}

TEST(ConvertReport, QuietPrintsOnlyAFailure) {
  Folder host;
  host.Files["turn1.rep"] = Example("turn1.rep");
  EXPECT_EQ(ConvertReport(host, {"-q", "turn1.rep"}), 0);
  EXPECT_TRUE(host.Console.empty());  // nor the prompt of a new map
  // An empty value does not equal 0, so this also checks that a key was asked for, with no console
  // line before it. No key is set up here, and the run goes on to build the map.
  EXPECT_EQ(host.KeyReadAfter, 0u);
  EXPECT_EQ(host.Files.count("Human001.rep"), 1u);

  Folder failing;
  failing.Files["turn1.rep"] = Example("turn1.rep");
  // ESC declines the map, which ends the run with status 4. "Ok" is then printed even though the
  // run is quiet.
  failing.Keys = "\x1b";
  EXPECT_EQ(ConvertReport(failing, {"--quiet", "turn1.rep"}), 4);
  EXPECT_EQ(failing.ConsoleText(), "Ok\n");
}

// The prompt of a map built from a later turn, answered by --map-prompt or
// by a key; with -q shown only to someone at a terminal.
TEST(ConvertReport, MapPromptOfALaterTurn) {
  // The expected texts are put together from these pieces. The first line stands alone when the
  // option has answered; the other two lines are added when a key is to be asked for.
  const std::string no_map = "No map file Alpha.map yet: the map is built from this report.\n";
  const std::string prompt = no_map +
                             "It is recommended to use the 0-turn's report for this.\n"
                             "To stop and switch reports now press ESC\n";
  const std::string done = "All done, result in Human001.rep\n";
  const std::string getting = kBannerLines + "Getting planet positions\n";
  // The two "-q turn1.rep" rows differ only in the terminal: with one, the prompt is printed and
  // then the key read; without one, nothing is printed but the key is read all the same, so both
  // stop with status 4.
  const struct {
    Args In;
    bool Terminal;
    std::string Console;
    int Status;
    bool KeyRead;
  } cases[] = {
      // The key pressed is ESC: only a prompt that asks reads it.
      {{"turn1.rep"}, false, getting + prompt + "Ok\n", 4, true},
      {{"--map-prompt=ask", "turn1.rep"}, false, getting + prompt + "Ok\n", 4, true},
      {{"--map-prompt=build", "turn1.rep"}, false, getting + no_map + done, 0, false},
      {{"--map-prompt", "stop", "turn1.rep"}, false, getting + no_map + "Ok\n", 4, false},
      {{"-q", "--map-prompt=stop", "turn1.rep"}, true, "Ok\n", 4, false},
      {{"-q", "--map-prompt=build", "turn1.rep"}, true, "", 0, false},
      {{"-q", "turn1.rep"}, true, prompt + "Ok\n", 4, true},
      {{"-q", "--map-prompt=ask", "turn1.rep"}, true, prompt + "Ok\n", 4, true},
      {{"-q", "turn1.rep"}, false, "Ok\n", 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.In) + (c.Terminal ? " at a terminal" : ""));
    Folder host;
    host.Files["turn1.rep"] = Example("turn1.rep");
    // ESC is ready in all rows, also where no key should be read. A "build" row that read it by
    // mistake would stop with status 4 instead of 0.
    host.Keys = "\x1b";
    host.Terminal = c.Terminal;
    EXPECT_EQ(ConvertReport(host, c.In), c.Status);
    EXPECT_EQ(host.ConsoleText(), c.Console);
    EXPECT_EQ(host.KeyReadAfter.has_value(), c.KeyRead);
    // Map and report go together: a finished run leaves both, a stopped one neither.
    EXPECT_EQ(host.Files.count("Alpha.map"), c.Status == 0 ? 1u : 0u);
    EXPECT_EQ(host.Files.count("Human001.rep"), c.Status == 0 ? 1u : 0u);
  }
}

// A report this program wrote, given as the source: the run says so before
// it fails as for any report without a header line.
TEST(ConvertReport, ConvertedReportAsTheSource) {
  Folder host;
  host.Files["turn0.rep"] = Example("turn0.rep");
  // Quiet, so that the console text compared below comes from the second run alone. An assertion
  // that ends the test, because without this run's output there is no converted report to give as
  // the source.
  ASSERT_EQ(ConvertReport(host, {"-q", "turn0.rep"}), 0);
  EXPECT_EQ(ConvertReport(host, {"Human000.rep"}), 3);
  EXPECT_EQ(host.ConsoleText(), kBannerLines +
                                    "Human000.rep is already a converted report\n"
                                    "Normal report header not found (word#1=Orvane, #6=Report)\n");
  // The page and the library run it so too.
  MemoryInput input;
  input.SourceName = "Human000.rep";
  input.SourceBytes = host.Files["Human000.rep"];
  const MemoryResult result = ConvertInMemory(input);
  EXPECT_EQ(result.Status, 3);
  // Two banner lines, the notice and the failure. The size must hold before the third line is
  // indexed.
  ASSERT_EQ(result.Console.size(), 4u);
  EXPECT_EQ(result.Console[2], "Human000.rep is already a converted report");
}

// Own groups in space without an O column: each gets a number drawn from
// the map's seven planets.
std::string OwnGroupsInSpace() {
  // Planet k is named k and lies at (k, k), giving rows such as "3 3 3 0 0". The groups stand at
  // P1 to P4, which match none of these names.
  std::string planets;
  for (int k = 1; k <= 7; ++k) {
    const std::string n = std::to_string(k);
    planets += n + " " + n + " " + n + " 0 0\n";
  }
  const std::string dashes(80, '-');
  return WithCrLf(
      "Orvane game Alpha turn 0 Report for Humans\n\n\t\tStatus of Players\n\n"
      "N D W S C P I # R\nHumans 3 2 1 1 2000 1500 9 Peace\n\n"
      "\t\tUninhabited Planets\n\nN X Y S R\n" +
      planets +
      "\n\t\tYour Groups\n\nG # T D W S C T Q D R\n"
      "1 2 Hawk 1 2 3 0 - 0 5 P1\n2 3 Drone 1 0 0 0 - 0 2 P2\n"
      "3 1 Scout 4 1 1 0 - 0 6 P3\n4 2 Drone 1 0 0 0 - 0 2 P4\n\n" +
      dashes + "\n\n" + dashes + "\nSize: 200.00\n");
}

TEST(ConvertReport, SeedFixesTheDrawnPlanetNumbers) {
  // A new folder for each run, so no map or report from an earlier one can affect the result; only
  // the arguments and the clock differ.
  auto convert = [](const Args& args, unsigned long long clock) {
    Folder host;
    host.Clock = clock;
    host.Files["r.rep"] = OwnGroupsInSpace();
    EXPECT_EQ(ConvertReport(host, args), 0);
    return host.Files["Human000.rep"];
  };
  const std::string seven = convert({"--seed", "7", "r.rep"}, 1);
  // Another clock and the other spelling of the option, yet the same report to the byte: a given
  // seed leaves the clock no say.
  EXPECT_EQ(convert({"--seed=7", "r.rep"}, 2), seven);
  // The same clock, so the difference comes from the seed. Four draws from seven planets have 7^4
  // = 2401 outcomes, so two seeds can agree by chance; check the draws before changing these.
  EXPECT_NE(convert({"--seed", "8", "r.rep"}, 1), seven);
  // splitmix64 from 7, four draws from 1..7: 3, 4, 1, 4.
  EXPECT_NE(seven.find("1 2 Hawk 1 2 3 0 - 0 5 #3 P1 0 0 - In_Space"), std::string::npos) << seven;
  // The first and the fourth draw, 3 and 4, land on groups 1 and 4, so numbers are drawn in the
  // order of the rows.
  EXPECT_NE(seven.find("4 2 Drone 1 0 0 0 - 0 2 #4 P4 0 0 - In_Space"), std::string::npos);
}

// "-" is the standard streams, whatever a file called "-" is or leads to.
TEST(ConvertReport, StandardStreamsAreNoNames) {
  Folder host;
  host.Files["-"] = Example("turn0.rep");
  host.Links["-"] = "Alpha.map";  // were "-" a name, it would be the map
  EXPECT_EQ(ConvertReport(host, {"-", "-"}), 0);
  // With the report going to standard output, the messages must go elsewhere or they would mix
  // with it. A source "-" alone, as below, leaves the console where it is.
  EXPECT_TRUE(host.ConsoleMoved);
  EXPECT_EQ(host.Console.back(), "All done, result in standard output");
  EXPECT_EQ(host.TargetName, "-");

  Folder source;
  EXPECT_EQ(ConvertReport(source, {"-"}), 2);
  EXPECT_FALSE(source.ConsoleMoved);
  EXPECT_EQ(source.Console.back(), "File not found");

  // The console names it so when reading it fails.
  struct BrokenInput : Folder {
    // Fails whatever name is asked for, so the message must get "standard input" from the run and
    // its reason from here.
    ReadResult ReadFile(const std::string&, const ReadLimits&, std::string&,
                        std::string& reason) override {
      reason = "Input/output error";
      return ReadResult::kError;
    }
  } broken;
  EXPECT_EQ(ConvertReport(broken, {"-"}), kStatusIoErr);
  EXPECT_EQ(broken.Console.back(), "Cannot read source report standard input: Input/output error");
}

TEST(ConvertReport, DirectoriesAreEnteredInOrderBeforeTheSourceIsRead) {
  Folder host;
  host.Files["turn0.rep"] = Example("turn0.rep");
  EXPECT_EQ(ConvertReport(host, {"-C", "a", "--directory=b", "-q", "turn0.rep"}), 0);
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(host.Entered, (Args{"a", "b"}));
}

}  // namespace
}  // namespace orv
