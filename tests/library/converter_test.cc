// The library's entry point as another program uses it: only the public
// header, only the installed archive's symbols.
#include <gtest/gtest.h>
#include <orv2kvar/converter.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Binary mode keeps the CR LF line ends, which the search text in GroupsInSpace relies on. A file
// that can't be opened gives an empty string rather than an error, so a wrong ORV_EXAMPLES shows
// up only in the checks of the tests.
std::string Example(const char* name) {
  std::ifstream in(std::string(ORV_EXAMPLES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the first match alone. When there is none the text comes back unchanged and nothing is
// reported, so a caller that depends on the change has to check for it.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Turn 1 with its own groups in a table without an O column: the planet
// numbers of the six groups in space are random.
std::string GroupsInSpace() {
  // Eleven column heads, matched by the eleven values of each row below; the row for '1' reads G
  // 1, # 2, T Hawk, D 1.00 and so on to R 1.00.
  std::string rows = "G # T D W S C T Q D R";
  for (char g = '1'; g <= '6'; ++g) {
    // Each row brings its line end in front, so the last one ends without one, just as the
    // replaced text does; the line end that follows in the example then serves both.
    rows += std::string("\r\n") + g + " 2 Hawk 1.00 2.00 3.00 0.00 Cargo 0.00 5.00 1.00";
  }
  // The match is exact, down to the spaces between columns: if the table in turn1.rep is laid out
  // anew, this text has to follow.
  return Replaced(Example("turn1.rep"),
                  "G  #  T        D      W      S      C      T      Q      D        F   O\r\n"
                  "1  3  Drone    1.00   0.00   0.00   0.00   -      0.00   Terra    1\r\n"
                  "2  2  Hawk     10.00  1.50   4.50   1.00   -      0.00   Rock     2   Pebble",
                  rows);
}

// The fixed seed makes repeated conversions comparable. Key and Prompt keep their defaults, so a
// later turn passed without a map reaches the prompt with no key to read.
orv2kvar::ConvertResult Convert(std::string source, std::optional<std::string> map = {}) {
  orv2kvar::ConvertRequest request;
  request.Source = std::move(source);
  request.Map = std::move(map);
  request.Seed = 7;
  return orv2kvar::ConvertReport(request);
}

// The map that turn 0 builds.
std::string Turn0Map() { return Convert(Example("turn0.rep")).Map.value_or(""); }

TEST(ConvertReport, FirstTurnBuildsTheMap) {
  const orv2kvar::ConvertResult result = Convert(Example("turn0.rep"));
  EXPECT_EQ(result.Status, 0);
  ASSERT_FALSE(result.Console.empty());
  EXPECT_EQ(result.Console.back(), "All done, result in Human000.rep");
  EXPECT_EQ(result.TargetName, "Human000.rep");
  ASSERT_TRUE(result.Target.has_value());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(result.Target->rfind("\tHumans Report for Orvane KVAR Alpha Turn 0 ", 0), 0u);
  EXPECT_EQ(result.MapName, "Alpha.map");
  ASSERT_TRUE(result.Map.has_value());
  EXPECT_FALSE(result.Map->empty());
  // Turn 0 builds its map without asking, although no map was given.
  EXPECT_FALSE(result.KeyRead);
}

TEST(ConvertReport, LaterTurnReadsTheMapGiven) {
  const std::string map = Turn0Map();
  ASSERT_FALSE(map.empty());
  // Lines before the header line: the map is still the game's.
  for (const std::string& source : {Example("turn1.rep"), "\r\nnews\r\n" + Example("turn1.rep")}) {
    const orv2kvar::ConvertResult result = Convert(source, map);
    EXPECT_EQ(result.Status, 0);
    EXPECT_FALSE(result.KeyRead) << "no prompt when the map is given";
    ASSERT_FALSE(result.Console.empty());
    EXPECT_EQ(result.Console.back(), "All done, result in Human001.rep");
    ASSERT_TRUE(result.Target.has_value());
    // The planets that turn 1 shows are placed on the map: it changes.
    ASSERT_TRUE(result.Map.has_value());
    EXPECT_NE(*result.Map, map);
    // The same size with other bytes: the planets fill in records that turn 0 already made, and
    // the map does not grow.
    EXPECT_EQ(result.Map->size(), map.size());
  }
}

TEST(ConvertReport, NamesAsOnTheCommandLine) {
  orv2kvar::ConvertRequest request;
  request.Source = Example("turn0.rep");
  request.SourceName = "games/alpha/turn0.rep";
  request.TargetName = "alpha0.rep";
  orv2kvar::ConvertResult result = orv2kvar::ConvertReport(request);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.TargetName, "alpha0.rep");
  EXPECT_TRUE(result.Target.has_value());

  // The request is used again with its target now equal to its source. The names alone decide this
  // refusal, as the source's bytes are in memory.
  request.TargetName = request.SourceName;
  result = orv2kvar::ConvertReport(request);
  EXPECT_EQ(result.Status, 64);
  EXPECT_EQ(result.Console.back(), "Target report would overwrite games/alpha/turn0.rep");
  EXPECT_FALSE(result.Target.has_value());
  EXPECT_FALSE(result.Map.has_value());
}

// KeyRead tells that the prompt was reached, not that a key came: it is true for the row without a
// key too, which goes on as 'x' does.
TEST(ConvertReport, KeyAtTheMapPromptOfALaterTurn) {
  struct Case {
    std::optional<unsigned char> Key;
    orv2kvar::ExitStatus Status;
    const char* Last;
  };
  const Case cases[] = {
      {orv2kvar::kEscape, orv2kvar::kStopped, "Ok"},
      {'x', orv2kvar::kDone, "All done, result in Human001.rep"},
      {std::nullopt, orv2kvar::kDone, "All done, result in Human001.rep"},
  };
  for (const Case& c : cases) {
    // The key is promoted to a number, so 'x' is traced as 120.
    SCOPED_TRACE(c.Key ? std::to_string(*c.Key) : "no key");
    orv2kvar::ConvertRequest request;
    request.Source = Example("turn1.rep");
    request.Key = c.Key;
    const orv2kvar::ConvertResult result = orv2kvar::ConvertReport(request);
    EXPECT_TRUE(result.KeyRead);
    EXPECT_EQ(result.Status, c.Status);
    // Index 5 is read below, so at least six lines must be there.
    ASSERT_GE(result.Console.size(), 6u);
    EXPECT_EQ(result.Console[2], "Getting planet positions");
    EXPECT_EQ(result.Console[3], "No map file Alpha.map yet: the map is built from this report.");
    EXPECT_EQ(result.Console[5], "To stop and switch reports now press ESC");
    EXPECT_EQ(result.Console.back(), c.Last);
    // ESC stops before anything is written; any other answer builds the map.
    EXPECT_EQ(result.Target.has_value(), c.Status == orv2kvar::kDone);
    EXPECT_EQ(result.Map.has_value(), c.Status == orv2kvar::kDone);
  }
}

TEST(ConvertReport, MapPromptAnsweredBeforehand) {
  for (const auto prompt : {orv2kvar::MapPrompt::kBuild, orv2kvar::MapPrompt::kStop}) {
    const bool build = prompt == orv2kvar::MapPrompt::kBuild;
    SCOPED_TRACE(build ? "build" : "stop");
    orv2kvar::ConvertRequest request;
    request.Source = Example("turn1.rep");
    // Each key would give the opposite outcome to the prompt's preset answer, so reading it by
    // mistake would change the status.
    request.Key = build ? orv2kvar::kEscape : 'x';  // not read
    request.Prompt = prompt;
    const orv2kvar::ConvertResult result = orv2kvar::ConvertReport(request);
    EXPECT_FALSE(result.KeyRead);
    EXPECT_EQ(result.Status, build ? 0 : 4);
    // Exactly five lines: the outcome follows the message about the missing map directly, without
    // the prompt's own lines between them.
    ASSERT_EQ(result.Console.size(), 5u);
    EXPECT_EQ(result.Console[3], "No map file Alpha.map yet: the map is built from this report.");
    EXPECT_EQ(result.Console[4], build ? "All done, result in Human001.rep" : "Ok");
    EXPECT_EQ(result.Map.has_value(), build);
  }
}

TEST(ConvertReport, SourceWithoutHeaderLine) {
  // The last source has the right words in the right places but no line end, and is refused like
  // the others.
  for (const std::string source : {"", "hello\r\n", "Orvane game Alpha turn 0 Report for Humans"}) {
    SCOPED_TRACE(source);
    const orv2kvar::ConvertResult result = Convert(source, Turn0Map());
    EXPECT_EQ(result.Status, 3);
    ASSERT_FALSE(result.Console.empty());
    EXPECT_EQ(result.Console.back(), "Normal report header not found (word#1=Orvane, #6=Report)");
    EXPECT_FALSE(result.Target.has_value());
    EXPECT_FALSE(result.Map.has_value());
  }
}

TEST(ConvertReport, SeedFixesTheRandomPlanetNumbers) {
  const std::string source = GroupsInSpace();
  // Replaced returns its input when the table isn't found; without this check the test could run
  // on a report with no groups in space.
  ASSERT_NE(source, Example("turn1.rep"));
  orv2kvar::ConvertRequest request;
  request.Source = source;
  // All three requests share this map and source, so the seed is the only thing that differs
  // between them.
  request.Map = Turn0Map();
  request.Seed = 7;
  const orv2kvar::ConvertResult a = orv2kvar::ConvertReport(request);
  const orv2kvar::ConvertResult b = orv2kvar::ConvertReport(request);
  request.Seed = 8;
  const orv2kvar::ConvertResult c = orv2kvar::ConvertReport(request);
  ASSERT_EQ(a.Status, 0);
  ASSERT_TRUE(a.Target && b.Target && c.Target);
  // Shows that the groups in space reached the target; otherwise the comparisons below would say
  // nothing about random numbers.
  EXPECT_NE(a.Target->find("In_Space"), std::string::npos);
  EXPECT_EQ(*a.Target, *b.Target);
  EXPECT_NE(*a.Target, *c.Target);
}

// The header's macros and the library's Version() name the project's version.
TEST(Version, HeaderAndLibraryAreTheProjects) {
  // The function answers for the linked archive and the macros for the header compiled in, so a
  // header and an archive of different builds can't both pass.
  EXPECT_STREQ(orv2kvar::Version(), ORV_PROJECT_VERSION);
  EXPECT_STREQ(ORV2KVAR_VERSION_STRING, ORV_PROJECT_VERSION);
  EXPECT_EQ(std::to_string(ORV2KVAR_VERSION_MAJOR) + "." + std::to_string(ORV2KVAR_VERSION_MINOR) +
                "." + std::to_string(ORV2KVAR_VERSION_PATCH),
            ORV_PROJECT_VERSION);
}

}  // namespace
