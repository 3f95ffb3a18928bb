#include "planets/planets.h"

#include <gtest/gtest.h>

#include "support/crlf.h"
#include "support/memory_host.h"

namespace orv {
namespace {

// A run whose source report is `report` (LF line ends become CR LF), placed
// on the line after its first line, as the driver leaves it for the map step.
struct Fixture {
  explicit Fixture(std::string_view report, int turn) : run(host) {
    run.Source.Load(WithCrLf(report));
    run.Source.ReadLine(run.CurrentLine);
    run.TurnNumber = static_cast<std::int16_t>(turn);
    run.MapName = run.MapFile = "Game.map";
    run.MapTemp = "Game.map.tmp";
  }
  MemoryHost host;
  orv::Run run;
};

int Code(auto&& call) {
  try {
    call();
  } catch (const RunError& e) {
    return e.Status;
  }
  return 0;
}

TEST(BuildMap, TurnZeroRowsKeepTheirNumbersAndTheLaterRowWins) {
  Fixture f(
      "header\n"
      "  Alpha Planets\n"
      "N X Y\n"
      "2 1.5 2.5\n"
      "2 7 8\n"
      "\n",
      0);
  BuildMap(f.run);
  const PlanetTables& p = f.run.Planets;
  EXPECT_EQ(p.PlanetCount, 2);
  EXPECT_EQ(p.PlanetMap[2].X, ToReal("7"));
  EXPECT_EQ(p.PlanetMap[2].Y, ToReal("8"));
  EXPECT_TRUE(p.PlanetMap[1].X.IsZero());
  EXPECT_EQ(f.host.Files["Game.map"].size(), 48u);
  EXPECT_EQ(f.host.ConsoleText(), "Getting planet positions\n");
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
      "\n",
      4);
  f.host.Keys = "q";
  BuildMap(f.run);
  const PlanetTables& p = f.run.Planets;
  ASSERT_EQ(p.PlanetCount, 3);
  EXPECT_EQ(p.PlanetNames[1].view(), "Averyveryverylongplan");
  // The empty first row of a later-turn list is a planet at 0,0.
  EXPECT_EQ(p.PlanetNames[2].view(), "");
  EXPECT_TRUE(p.PlanetMap[2].X.IsZero());
  EXPECT_EQ(p.PlanetNames[3].view(), "Second");
}

TEST(FindPlanet, HighestNumberWinsAndOnlyPositionMarksSeen) {
  MemoryHost host;
  orv::Run run(host);
  PlanetTables& p = run.Planets;
  p.PlanetCount = 3;
  for (int k = 1; k <= 3; ++k) {
    p.PlanetMap[static_cast<std::size_t>(k)].X = ToReal(k == 3 ? "1" : "5");
    p.PlanetMap[static_cast<std::size_t>(k)].Y = ToReal("6");
    p.PlanetNames[static_cast<std::size_t>(k)].Assign(k == 1 ? "Terra" : "Mars");
  }
  EXPECT_EQ(FindPlanetByPosition(run, ToReal("5.00"), ToReal("6")), 2);
  EXPECT_TRUE(p.PlanetSeen[2]);
  EXPECT_FALSE(p.PlanetSeen[1]);
  EXPECT_EQ(FindPlanetByName(run, "Mars"), 3);
  EXPECT_FALSE(p.PlanetSeen[3]);
  EXPECT_EQ(FindPlanetByName(run, "Terra"), 1);
  EXPECT_EQ(Code([&] { FindPlanetByName(run, "terra"); }), 41);
  EXPECT_EQ(Code([&] { FindPlanetByPosition(run, ToReal("5.01"), ToReal("6")); }), 201);
}

// A map file may hold a 0 whose other five bytes are not 0: it is the same
// value as every other 0, while reals that are not 0 match only byte for byte.
TEST(FindPlanet, PositionsCompareAsValues) {
  MemoryHost host;
  orv::Run run(host);
  PlanetTables& p = run.Planets;
  p.PlanetCount = 3;
  Real48 odd_zero;
  odd_zero.Bytes = {0x00, 0x11, 0x22, 0x33, 0x44, 0xD5};
  p.PlanetMap[1] = MapEntry{ToReal("7"), odd_zero, {}, {}};
  p.PlanetMap[2] = MapEntry{odd_zero, ToReal("6"), {}, {}};
  p.PlanetMap[3] = MapEntry{ToReal("5"), ToReal("6"), {}, {}};
  EXPECT_EQ(FindPlanetByPosition(run, ToReal("0"), ToReal("6")), 2);
  EXPECT_EQ(FindPlanetByPosition(run, ToReal("7"), ToReal("-0")), 1);
  EXPECT_EQ(FindPlanetByPosition(run, ToReal("5"), ToReal("6")), 3);
  EXPECT_TRUE(p.PlanetSeen[1] && p.PlanetSeen[2] && p.PlanetSeen[3]);
  Real48 near_six = ToReal("6");
  near_six.Bytes[1] ^= 1;  // the lowest fraction bit
  EXPECT_EQ(Code([&] { FindPlanetByPosition(run, ToReal("5"), near_six); }), 201);
}

TEST(EncodeMap, RecordsAreTheFourRealsInOrder) {
  PlanetTables p;
  p.PlanetCount = 1;
  p.PlanetMap[1] = MapEntry{ToReal("1"), ToReal("10"), ToReal("0.5"), ToReal("-2.5")};
  const std::string want("\x81\0\0\0\0\0\x84\0\0\0\0\x20\x80\0\0\0\0\0\x82\0\0\0\0\xA0", 24);
  EXPECT_EQ(EncodeMap(p), want);
}

}  // namespace
}  // namespace orv
