// Planet list rows of the three kinds and the stored sizes and resources
// they leave in the map entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sections/sections.h"
#include "support/step_run.h"

namespace orv {
namespace {

// Keeps one run whose planets stay in place between calls, so a test sets them up first, converts
// a report, then reads back what the conversion stored.
struct Fixture {
  StepRun step;
  // Result of the latest Convert: 0 when the step returned, else the status that ended the run.
  // Convert does not check it, so a test can expect a failure.
  int Status = 0;

  // Planet k at (x, y) with a stored size and resources.
  void Planet(int k, const char* x, const char* y, const char* size = "0",
              const char* resources = "0") {
    PlanetTables& planets = step.Planets();
    // The count only grows here, so adding planet 1 after planet 2 keeps both within it.
    planets.SetCount(std::max(planets.Count(), static_cast<std::int16_t>(k)));
    planets.SetPlanet(static_cast<std::int16_t>(k), "",
                      {ToReal(x), ToReal(y), ToReal(size), ToReal(resources)});
  }
  std::string Convert(const std::string& report) {
    step.Load(report);
    Status = step.Do(ConvertPlanetLists);
    return step.Target();
  }
  // Two decimals, size first: a planet stored with 5 and 6 gives "5.00 6.00".
  std::string Stored(int k) {
    const MapEntry& e = step.Planets().Entry(static_cast<std::int16_t>(k));
    return RealText(e.Size, 1, 2) + " " + RealText(e.Resources, 1, 2);
  }
};

// The spaces and TABs are compared exactly. The expected unidentified list uses this line too,
// while the uninhabited list has a shorter one.
const std::string kRaceColumns = "  #  X   Y     N\t\t     S\t P   I   R  P   $  M  C  L\r\n";

// Position 10.00, 20.00 picks planet 17, whose number opens the row. The closing 65.00 is
// computed: 0.75 * 60 + 0.25 * 80 = 45 + 20. Stored size 5 becomes 100 and resources 9 become 5,
// both taken from the row.
TEST(PlanetLists, WorkedRaceRow) {
  Fixture f;
  f.Planet(17, "10.00", "20.00", "5", "9");
  std::string got = f.Convert(
      "\t\tHumans Planets\n\n N  X  Y  S  P  I  R  P  $  M  C\n"
      "Alpha 10.00 20.00 100.00 80.00 60.00 5.00 Work 10.00 3.00 0.50\n\nend\n");
  EXPECT_EQ(got, "\t\tHumans Planets\r\n\r\n" + kRaceColumns +
                     "17  10.00 20.00 Alpha 100.00 80.00 60.00 5.00 Work 10.00 3.00 0.50 65.00\r\n"
                     "\r\n");
  EXPECT_EQ(f.Stored(17), "100.00 5.00");
  EXPECT_TRUE(f.step.Planets().Seen(17));
}

TEST(PlanetLists, LValueIsThreeQuartersOfIAndAQuarterOfP) {
  struct Case {
    const char* p;
    const char* i;
    const char* want;
  } cases[] = {
      {"80", "60", "65.00"}, {"1", "0", "0.25"}, {"0", "1", "0.75"},
      {"-4", "0", "-1.00"},  {"x", "2", "1.50"},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps stored values and the target text of one case out of the
    // next.
    Fixture f;
    f.Planet(1, "1", "1");
    std::string got = f.Convert(std::string("Humans Planets\nN X Y\nA 1 1 0 ") + c.p + " " + c.i +
                                " 0 a b c d\n\n");
    // Only the tail is compared: the last four words, the computed value and the empty line that
    // closes the table. The word "x" counts as 0, so 0.75 * 2 gives 1.50.
    std::string want = std::string(" a b c d ") + c.want + "\r\n\r\n";
    EXPECT_TRUE(got.ends_with(want)) << c.p << " " << c.i << ": " << got;
  }
}

TEST(PlanetLists, EmptyFirstRowAtZeroZeroChangesNothing) {
  // A list without rows whose empty line finds the planet at 0,0: the row is
  // written with empty words, and the stored values stay.
  Fixture f;
  // Nonzero stored values make an overwrite visible. The race row shows 0.00 for the empty words,
  // yet the two later lists still print 5.00 and 6.00. Planet 2 matches no row and stays unseen.
  f.Planet(1, "0", "0", "5", "6");
  f.Planet(2, "3", "4", "1", "2");
  std::string got = f.Convert(
      "Humans Planets\nN X Y\n\n\n"
      "Uninhabited Planets\nN X Y\n\n\n"
      "Unidentified Planets\nN X Y\n\n\nend\n");
  EXPECT_EQ(got, "\t\tHumans Planets\r\n\r\n" + kRaceColumns +
                     "1     0.00   0.00     0.00\r\n\r\n"
                     "\t\tUninhabited Planets\r\n\r\n"
                     "  #  X   Y     N\t\t     S\t   R  $  M\r\n"
                     "1       5.00  6.00 0 0\r\n\r\n"
                     "\t\tUnidentyfied Planets\r\n\r\n" +
                     kRaceColumns + "1     5.00 0 0 6.00 0 0 0 0 0 0\r\n\r\n");
  EXPECT_EQ(f.Stored(1), "5.00 6.00");
  EXPECT_TRUE(f.step.Planets().Seen(1));
  EXPECT_FALSE(f.step.Planets().Seen(2));
}

// Only the first line after the column letters may be empty and still count as a row. Here it
// takes planet 1 at 0,0, the next line updates planet 2, and the second empty line ends the table.
TEST(PlanetLists, EmptyFirstRowIsFollowedByMoreRows) {
  Fixture f;
  f.Planet(1, "0", "0");
  f.Planet(2, "3", "4", "1", "2");
  std::string got = f.Convert("Humans Planets\nN X Y\n\nB 3 4 7 0 0 8\n\nend\n");
  EXPECT_NE(got.find("\r\n2  3 4 B 7.00 0 0 8.00     0.00\r\n\r\n"), std::string::npos) << got;
  EXPECT_EQ(f.Stored(2), "7.00 8.00");
}

TEST(PlanetLists, RowsAreCutAt255Characters) {
  // Words of 25 characters and sizes of 34 make a race row longer than a
  // line holds; it is cut to its first 255 characters.
  Fixture f;
  f.Planet(1, "1", "1");
  // Leading zeros lengthen the word without changing its value, so the row still finds the planet
  // at 1,1.
  std::string one = std::string(24, '0') + "1";
  std::string name(25, 'n'), w(25, 'w');
  std::string p = std::string(24, '0') + "2", i = std::string(24, '0') + "3";
  std::string big = RealText(ToReal("1e30"), 1, 2);
  std::string got = f.Convert("Humans Planets\nN X Y\n" + name + " " + one + " " + one + " 1e30 " +
                              p + " " + i + " 1e30 " + w + " " + w + " " + w + " " + w + "\n\n");
  std::string full = "1  " + one + " " + one + " " + name + " " + big + " " + p + " " + i + " " +
                     big + " " + w + " " + w + " " + w + " " + w + " 2.75";
  // Guards the setup: the uncut row has 311 characters, so the comparison below really tests the
  // cut. It falls after the second w word and its space, losing the other two and the 2.75.
  ASSERT_GT(full.size(), 255u);
  std::size_t start = got.find(kRaceColumns) + kRaceColumns.size();
  // The line end is added after the cut, so CR LF comes on top of the 255 characters.
  EXPECT_EQ(got.substr(start), full.substr(0, 255) + "\r\n\r\n");
}

// The empty first row stands for position 0,0, but the only planet is at 1,1. The failed lookup
// ends the run with status 201 and a console line, which the step runner catches and keeps.
TEST(PlanetLists, UnknownPositionEndsTheRun) {
  Fixture f;
  f.Planet(1, "1", "1");
  f.Convert("Humans Planets\nN X Y\n\n\n");
  EXPECT_EQ(f.Status, 201);
  EXPECT_EQ(f.step.FailLine, "Map incorrect; try doing the same in a clean directory.");
}

}  // namespace
}  // namespace orv
