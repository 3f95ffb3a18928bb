// How a run owns the map, refuses names and ends when memory runs out, with
// the files in memory.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/file_names.h"
#include "convert/in_memory.h"
#include "support/crlf.h"
#include "support/step_run.h"

namespace orv {
namespace {

// A report of the game GAME, turn TURN, race RACE, with one planet at 30, 40.
std::string Report(const std::string& game = "Alpha", int turn = 3,
                   const std::string& race = "Humans") {
  std::string dashes(80, '-');
  return WithCrLf("Orvane game " + game + " turn " + std::to_string(turn) + " Report for " + race +
                  "\n\n\t\tStatus of Players\n\n"
                  "N     D     W    S    C    P       I      #  R\n" +
                  race +
                  " 3.00 2.00 1.00 1.00 2000.00 1500.00 9 Peace\n\n"
                  "\t\tUninhabited Planets\n\nN  X  Y  S  R\n" +
                  (turn == 0 ? "1" : "Rock") + " 30.00 40.00 5.00 3.00\n\n" + dashes + "\n" +
                  std::string(40, '\n') + dashes + "\nSize: 200.00\n");
}

// The map of that report's one planet: X 30, Y 40, no size or resources yet.
const std::string kMap =
    std::string("\x85\0\0\0\0\x70\x86\0\0\0\0\x20", 12) + std::string(12, '\0');

std::string LastLine(const InMemoryHost& host) { return host.Console.back(); }

TEST(MapLock, HeldFromReadingTheMapUntilItIsReplaced) {
  InMemoryHost host;
  host.Files["r.rep"] = Report();
  host.Files["Alpha.map"] = kMap;
  ASSERT_EQ(ConvertReport(host, {"r.rep", "out.rep"}), 0);
  const std::vector<std::string> want{"read r.rep",     "read out.rep",   "lock Alpha.map.lock",
                                      "read Alpha.map", "create out.rep", "replace Alpha.map",
                                      "unlock"};
  EXPECT_EQ(host.Log, want);
}

// The second run finds the map as the first left it: nothing to write. A
// part record at the end of a loaded map is dropped by writing the map, even
// when its whole records stay as they were.
TEST(MapSave, AMapLeftAsItWasIsNotWrittenAgain) {
  InMemoryHost host;
  host.Files["r.rep"] = Report();
  host.Files["Alpha.map"] = kMap;
  ASSERT_EQ(ConvertReport(host, {"r.rep", "out.rep"}), 0);
  const std::string updated = host.Files["Alpha.map"];
  ASSERT_NE(updated, kMap);  // the first run stored the planet's size and resources
  for (const std::string tail : {"", "xyz"}) {
    host.Files["Alpha.map"] = updated + tail;
    host.Log.clear();
    ASSERT_EQ(ConvertReport(host, {"r.rep", "out.rep"}), 0);
    std::vector<std::string> want{"read r.rep",     "read out.rep",   "lock Alpha.map.lock",
                                  "read Alpha.map", "create out.rep", "unlock"};
    if (!tail.empty()) want.insert(want.end() - 1, "replace Alpha.map");
    EXPECT_EQ(host.Log, want) << tail;
    EXPECT_EQ(host.Files["Alpha.map"], updated);
  }
}

TEST(MapLock, HeldByAnotherRunSaysOnceThatItWaits) {
  InMemoryHost host;
  host.Files["r.rep"] = Report("Alpha", 0);
  host.BusyLock = true;
  ASSERT_EQ(ConvertReport(host, {"r.rep"}), 0);
  ASSERT_GE(host.Console.size(), 4u);
  EXPECT_EQ(host.Console[2], "Waiting for another run on Alpha.map");
  EXPECT_EQ(host.Console[3], "Getting planet positions");
  EXPECT_EQ(host.Log[2], "lock Alpha.map.lock");
  EXPECT_EQ(host.Log[3], "wait for Alpha.map.lock");
  EXPECT_EQ(host.Log[4], "read Alpha.map");
}

// A run that fails, or runs out of memory, gives the lock back and leaves a
// loaded map as it was.
class OutOfInMemoryHost : public InMemoryHost {
 public:
  bool AppendTarget(std::string_view, std::string&) override { throw std::bad_alloc(); }
};

TEST(MapLock, GivenBackByARunThatFails) {
  InMemoryHost host;
  host.Files["r.rep"] = Report();
  host.Files["Alpha.map"] = std::string(24, '\0');  // no planet at 30, 40
  EXPECT_EQ(ConvertReport(host, {"r.rep", "out.rep"}), 201);
  EXPECT_FALSE(host.LockHeld());
  EXPECT_EQ(host.Files["Alpha.map"], std::string(24, '\0'));

  OutOfInMemoryHost starved;
  starved.Files["r.rep"] = Report();
  starved.Files["Alpha.map"] = kMap;
  EXPECT_EQ(ConvertReport(starved, {"r.rep", "out.rep"}), kStatusIoErr);
  EXPECT_EQ(LastLine(starved), "Out of memory while converting r.rep");
  EXPECT_FALSE(starved.LockHeld());
  EXPECT_EQ(starved.Files["Alpha.map"], kMap);
}

TEST(NameFiles, RefusesNamesSomeSystemTakesForPathsOrDevices) {
  struct Case {
    std::string game;
    bool refused;
  };
  // The last rows: COM and LPT with a superscript one to three, in UTF-8 and
  // as the ANSI code page's byte, are devices; other characters are not.
  const Case cases[] = {
      {"C:x", true},           {"a*b", true},      {"a?b", true},          {"a\"b", true},
      {"a<b", true},           {"a>b", true},      {"a|b", true},          {"CON", true},
      {"con.x", true},         {"Nul", true},      {"COM1", true},         {"lpt9.a.b", true},
      {"AUX", true},           {"PRN", true},      {"CONX", false},        {"COM0", false},
      {"COM10", false},        {"x.con", false},   {"Alpha", false},       {"COM\xC2\xB9", true},
      {"lpt\xC2\xB2.x", true}, {"COM\xB3", true},  {"LPT\xB9", true},      {"COM\xC2\xB4", false},
      {"COM\xB4", false},      {"COM\xC2", false}, {"COM\xB9\xB9", false}, {"CO\xC2\xB9", false},
  };
  for (const Case& c : cases) {
    const MemoryResult r = ConvertBytes(Report(c.game, 0));
    if (c.refused) {
      EXPECT_EQ(r.Status, kStatusDataErr) << c.game;
      EXPECT_EQ(r.Console.back(), "Unsafe file name in report header: " + c.game);
      EXPECT_FALSE(r.Target || r.Map) << c.game;  // nothing written
    } else {
      EXPECT_EQ(r.Status, 0) << c.game;
    }
  }
  // A made-up target name is checked for the race's characters, and for a
  // device in its part before the first ".": "Con" makes Con000.rep, which
  // is none, "NUL.x" makes NUL.x000.rep, which is NUL.
  const MemoryResult con = ConvertBytes(Report("Alpha", 0, "Con"), {}, std::nullopt);
  EXPECT_EQ(con.Status, 0);
  EXPECT_EQ(con.TargetName, "Con000.rep");
  for (const std::string race : {"Ka:ro", "NUL.x", "com7.", "COM\xC2\xB9.", "LPT\xB3."}) {
    const MemoryResult r = ConvertBytes(Report("Alpha", 0, race), {}, std::nullopt);
    EXPECT_EQ(r.Status, kStatusDataErr) << race;
    EXPECT_EQ(r.Console.back(), "Unsafe file name in report header: " + race);
    EXPECT_FALSE(r.Target || r.Map) << race;
  }
}

// Names from the command line that Windows takes for a stream of a file.
TEST(NameFiles, KnowsNamesOfFileStreams) {
  struct Case {
    std::string_view name;
    bool stream;
  };
  const Case cases[] = {
      {"Alpha.map::$DATA", true},
      {"turn0.rep:x", true},
      {"C:t.rep:x", true},
      {":x", true},
      {"1:x", true},
      {"\\\\?\\C:\\a:b", true},
      {"C:\\games\\t.rep", false},
      {"c:t.rep", false},
      {"\\\\?\\C:\\t.rep", false},
      {"//./z:/t.rep", false},
      {"\\\\server\\s\\t.rep", false},
      {"t.rep", false},
      {"-", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesFileStream(c.name), c.stream) << c.name;
}

// Report text in a console line never reaches the terminal as control
// characters: an escape sequence in the header would set its title.
TEST(NameFiles, ControlCharactersOfANameAreShownAsHex) {
  const MemoryResult game = ConvertBytes(Report("\x1B]0;t\x07\x7F\xC3\xA9", 0));
  EXPECT_EQ(game.Status, kStatusDataErr);
  EXPECT_EQ(game.Console.back(), "Unsafe file name in report header: \\x1B]0;t\\x07\\x7F\xC3\xA9");
  const MemoryResult race = ConvertBytes(Report("Alpha", 0, "\x1B[2J"), {}, std::nullopt);
  EXPECT_EQ(race.Console.back(), "Unsafe file name in report header: \\x1B[2J");
}

// A target that a run would read as a source report is the player's report:
// "orv2kvar *.rep" with turn0.rep and turn1.rep must not convert turn 0 into
// turn1.rep. It is refused after the header is read, with nothing made.
TEST(NameFiles, TargetThatIsAPlayersReportIsRefused) {
  const std::string report = Report("Alpha", 0);
  std::string lf = Report("Beta", 4);
  std::erase(lf, '\r');
  const std::size_t look = std::size_t{64} << 20;  // the part of a target read
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a report", Report("Beta", 4)},
      {"one with LF line ends", lf},
      {"one in UTF-16", std::string("\xFF\xFEO\0r\0v\0", 8)},
      {"one saved from mail", "From: server@example.org\r\nSubject: turn 4\r\n\r\n" + lf},
      {"one longer than the part read", Report("Beta", 4) + std::string(look, 'x')},
  };
  for (const Case& c : cases) {
    for (const bool made : {false, true}) {
      const std::string target = made ? "Human000.rep" : "turn4.rep";
      InMemoryHost host;
      host.Files["r.rep"] = report;
      host.Files[target] = c.bytes;
      std::vector<std::string> args{"r.rep"};
      if (!made) args.push_back(target);
      EXPECT_EQ(ConvertReport(host, args), kStatusUsage) << c.what;
      EXPECT_EQ(LastLine(host), "Target report would overwrite " + target) << c.what;
      EXPECT_EQ(host.Files.size(), 2u) << c.what;
      EXPECT_TRUE(host.Files[target] == c.bytes) << c.what;
      EXPECT_FALSE(host.LockHeld());
    }
  }
}

// A converted report, or any other file, is replaced as before.
TEST(NameFiles, TargetThatIsNoSourceReportIsReplaced) {
  const std::string report = Report("Alpha", 0);
  const std::optional<std::string> converted = ConvertBytes(Report("Alpha", 3)).Target;
  ASSERT_TRUE(converted);
  const std::string want = *ConvertBytes(report).Target;
  for (const std::string& old : {*converted, std::string()}) {
    InMemoryHost host;
    host.Files["r.rep"] = report;
    host.Files["out.rep"] = old;
    ASSERT_EQ(ConvertReport(host, {"r.rep", "out.rep"}, {.RandomSeed = 1}), 0);
    EXPECT_TRUE(host.Files["out.rep"] == want);
  }
}

TEST(NameFiles, TargetOrSourceAtOneOfTheMapsNames) {
  InMemoryHost link;
  link.Files["r.rep"] = Report("Alpha", 0);
  link.Links["out.rep"] = "Alpha.map";  // a link to a map that does not exist yet
  EXPECT_EQ(ConvertReport(link, {"r.rep", "out.rep"}), kStatusUsage);
  EXPECT_EQ(LastLine(link), "Target report would overwrite Alpha.map");
  EXPECT_EQ(link.Files.size(), 1u);

  InMemoryHost source;
  source.Files["Alpha.map.tmp"] = Report("Alpha", 0);
  EXPECT_EQ(ConvertReport(source, {"Alpha.map.tmp", "out.rep"}), kStatusUsage);
  EXPECT_EQ(LastLine(source), "Map file would overwrite Alpha.map.tmp");
  EXPECT_EQ(source.Files.size(), 1u);

  // A made-up target name that is a link is refused before anything is written.
  InMemoryHost made;
  made.Files["r.rep"] = Report("Alpha", 0);
  made.Links["Human000.rep"] = "../elsewhere";
  EXPECT_EQ(ConvertReport(made, {"r.rep"}), kStatusIoErr);
  EXPECT_EQ(LastLine(made),
            "Cannot write target report Human000.rep: it is a symbolic link; name the target as "
            "the second argument to write through it");
  EXPECT_EQ(made.Files.size(), 1u);
}

TEST(NameFiles, LinkedMapIsReadAndReplacedWhereItLeads) {
  InMemoryHost host;
  host.Files["r.rep"] = Report();
  host.Files["../shared/Alpha.map"] = kMap;
  host.Links["Alpha.map"] = "../shared/Alpha.map";
  ASSERT_EQ(ConvertReport(host, {"r.rep", "out.rep"}), 0);
  EXPECT_EQ(host.Log[2], "lock ../shared/Alpha.map.lock");
  EXPECT_EQ(host.Log[5], "replace ../shared/Alpha.map");
  EXPECT_EQ(host.Files.count("Alpha.map"), 0u);
}

}  // namespace
}  // namespace orv
