#include "planets/planets.h"

#include <gtest/gtest.h>

#include "support/step_run.h"

namespace orv {
namespace {

// A run whose source report is `report` (LF line ends become CR LF), placed
// on the line after its first line, as the conversion leaves it for the map.
struct Fixture : StepRun {
  explicit Fixture(std::string_view report) : StepRun(report) { NextLine(); }
};

TEST(BuildMap, TurnZeroRowsKeepTheirNumbersAndTheLaterRowWins) {
  Fixture f(
      "header\n"
      "  Alpha Planets\n"
      "N X Y\n"
      "2 1.5 2.5\n"
      "2 7 8\n"
      "\n");
  EXPECT_EQ(f.Do([&](orv::Run& run) { BuildPlanetTables(run.Source, true, run.Planets); }), 0);
  const PlanetTables& p = f.Planets();
  EXPECT_EQ(p.Count(), 2);
  EXPECT_EQ(p.Entry(2).X, ToReal("7"));
  EXPECT_EQ(p.Entry(2).Y, ToReal("8"));
  EXPECT_TRUE(p.Entry(1).X.IsZero());
  EXPECT_EQ(EncodeMap(p).size(), 48u);
}

TEST(BuildMap, LaterTurnCountsRowsInOrderAndCutsNames) {
  Fixture f(
      "header\n"
      "x Planets\n"
      "junk before the letters\n"
      "N  X  Y\n"
      "Averyveryverylongplanetname 1 2\n"
      "\n"
      "Many Planets were seen in the east\n"
      "N X Y\n"
      "\n"
      "Second 3 4\n"
      "\n");
  EXPECT_EQ(f.Do([&](orv::Run& run) { BuildPlanetTables(run.Source, false, run.Planets); }), 0);
  const PlanetTables& p = f.Planets();
  ASSERT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Name(1), "Averyveryverylongplan");
  // The empty first row of a later-turn list is a planet at 0,0.
  EXPECT_EQ(p.Name(2), "");
  EXPECT_TRUE(p.Entry(2).X.IsZero());
  EXPECT_EQ(p.Name(3), "Second");
}

TEST(BuildMap, OnlyWord2OfTheKept255CharactersMakesATitle) {
  // "Planets" stands in other words, and as word 2 past the 255 characters
  // a line keeps: none of these lines is a title, so their rows are no
  // planets; only the last list is read.
  Fixture f(
      "header\n"
      "Planets first\n"
      "N X Y\n"
      "Wrong 1 1\n"
      "\n"
      "Your" +
      std::string(260, ' ') +
      "Planets\n"
      "N X Y\n"
      "Wrong 2 2\n"
      "\n"
      "a b Planets\n"
      "N X Y\n"
      "Wrong 3 3\n"
      "\n"
      " \tOther\tPlanets  \n"
      "N X Y\n"
      "Right 4 4\n"
      "\n");
  EXPECT_EQ(f.Do([&](orv::Run& run) { BuildPlanetTables(run.Source, false, run.Planets); }), 0);
  const PlanetTables& p = f.Planets();
  ASSERT_EQ(p.Count(), 1);
  EXPECT_EQ(p.Name(1), "Right");
}

TEST(FindPlanet, HighestNumberWinsAndOnlyPositionMarksSeen) {
  StepRun f;
  PlanetTables& p = f.Planets();
  p.SetCount(3);
  for (std::int16_t k = 1; k <= 3; ++k) {
    p.SetPlanet(k, k == 1 ? "Terra" : "Mars",
                MapEntry{ToReal(k == 3 ? "1" : "5"), ToReal("6"), {}, {}});
  }
  EXPECT_EQ(FindPlanetByPosition(p, ToReal("5.00"), ToReal("6")), 2);
  EXPECT_TRUE(p.Seen(2));
  EXPECT_FALSE(p.Seen(1));
  EXPECT_EQ(FindPlanetByName(p, "Mars"), 3);
  EXPECT_FALSE(p.Seen(3));
  EXPECT_EQ(FindPlanetByName(p, "Terra"), 1);
  EXPECT_EQ(f.Do([&](orv::Run&) { FindPlanetByName(p, "terra"); }), 41);
  EXPECT_EQ(f.Do([&](orv::Run&) { FindPlanetByPosition(p, ToReal("5.01"), ToReal("6")); }), 201);
}

// A map file may hold a 0 whose other five bytes are not 0: it is the same
// value as every other 0, while reals that are not 0 match only byte for byte.
TEST(FindPlanet, PositionsCompareAsValues) {
  StepRun f;
  PlanetTables& p = f.Planets();
  p.SetCount(3);
  Real48 odd_zero;
  odd_zero.Bytes = {0x00, 0x11, 0x22, 0x33, 0x44, 0xD5};
  p.SetPlanet(1, "", MapEntry{ToReal("7"), odd_zero, {}, {}});
  p.SetPlanet(2, "", MapEntry{odd_zero, ToReal("6"), {}, {}});
  p.SetPlanet(3, "", MapEntry{ToReal("5"), ToReal("6"), {}, {}});
  EXPECT_EQ(FindPlanetByPosition(p, ToReal("0"), ToReal("6")), 2);
  EXPECT_EQ(FindPlanetByPosition(p, ToReal("7"), ToReal("-0")), 1);
  EXPECT_EQ(FindPlanetByPosition(p, ToReal("5"), ToReal("6")), 3);
  EXPECT_TRUE(p.Seen(1) && p.Seen(2) && p.Seen(3));
  Real48 near_six = ToReal("6");
  near_six.Bytes[1] ^= 1;  // the lowest fraction bit
  EXPECT_EQ(f.Do([&](orv::Run&) { FindPlanetByPosition(p, ToReal("5"), near_six); }), 201);
}

TEST(EncodeMap, RecordsAreTheFourRealsInOrder) {
  StepRun f;
  PlanetTables& p = f.Planets();
  p.SetCount(1);
  p.SetPlanet(1, "", MapEntry{ToReal("1"), ToReal("10"), ToReal("0.5"), ToReal("-2.5")});
  const std::string want("\x81\0\0\0\0\0\x84\0\0\0\0\x20\x80\0\0\0\0\0\x82\0\0\0\0\xA0", 24);
  EXPECT_EQ(EncodeMap(p), want);
  // Whether a save would change the file: the records, byte for byte.
  p.MarkSaved();
  EXPECT_FALSE(p.RecordsChanged());
  p.SetSizeAndResources(1, ToReal("0.5"), ToReal("-2.5"));
  EXPECT_FALSE(p.RecordsChanged());
  p.SetSizeAndResources(1, ToReal("0.75"), ToReal("-2.5"));
  EXPECT_TRUE(p.RecordsChanged());
  p.SetSizeAndResources(1, ToReal("0.5"), ToReal("-2.5"));  // back as saved
  EXPECT_FALSE(p.RecordsChanged());
}

}  // namespace
}  // namespace orv
