// The searches by position and by name answer from hash indexes; here they
// are held against the plain scan of every entry (the highest number that
// matches, the planet found marked seen) on tables full of repeats.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "planets/planets.h"
#include "support/crlf.h"
#include "support/memory_host.h"

namespace orv {
namespace {

constexpr std::int16_t kNone = 0;

std::int16_t ScanByPosition(const PlanetTables& p, const Real48& x, const Real48& y) {
  std::int16_t found = kNone;
  for (std::int16_t k = 1; k <= p.PlanetCount; ++k) {
    const MapEntry& e = p.PlanetMap[static_cast<std::size_t>(k)];
    if (e.X == x && e.Y == y) found = k;
  }
  return found;
}

std::int16_t ScanByName(const PlanetTables& p, std::string_view name) {
  std::int16_t found = kNone;
  for (std::int16_t k = 1; k <= p.PlanetCount; ++k) {
    if (p.PlanetNames[static_cast<std::size_t>(k)] == name) found = k;
  }
  return found;
}

// The number found, or 0 when the search ends the run with its code.
std::int16_t Found(auto&& search, int code) {
  try {
    return search();
  } catch (const RunError& e) {
    EXPECT_EQ(e.Status, code);
    return kNone;
  }
}

Real48 ZeroWithBytes(std::uint8_t b) {  // 0, whatever its other bytes say
  Real48 r;
  r.Bytes = {0, b, b, 0, 0, b};
  return r;
}

TEST(PlanetIndex, AnswersAsAPlainScan) {
  // Few distinct coordinates and names, so that most keys repeat; zeros
  // come with and without stray bytes, and some names pass 21 characters.
  const std::vector<Real48> coords = {ToReal("1"),  ToReal("2.5"),    ToReal("-2.5"),
                                      ToReal("0"),  ZeroWithBytes(7), ToReal("1000.01"),
                                      ToReal("1e2")};
  const std::vector<std::string> names = {
      "Terra", "terra", "", "Mars", "Averyveryverylongplanet", "Averyveryverylongplan"};
  std::uint64_t state = 99;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  for (int table = 0; table < 40; ++table) {
    MemoryHost host;
    orv::Run run(host);
    PlanetTables& p = run.Planets;
    p.PlanetCount =
        static_cast<std::int16_t>(table == 0 ? 0 : 1 + next() % (table < 30 ? 12 : 1000));
    for (std::int16_t k = 1; k <= p.PlanetCount; ++k) {
      const auto slot = static_cast<std::size_t>(k);
      p.PlanetMap[slot].X = coords[next() % coords.size()];
      p.PlanetMap[slot].Y = coords[next() % coords.size()];
      p.PlanetNames[slot].Assign(names[next() % names.size()]);
    }
    // Positions beyond the count are no planets.
    if (p.PlanetCount < kMaxPlanets) {
      p.PlanetMap[static_cast<std::size_t>(p.PlanetCount) + 1] =
          MapEntry{coords[0], coords[0], {}, {}};
    }
    for (const Real48& x : coords) {
      for (const Real48& y : coords) {
        const std::int16_t want = ScanByPosition(p, x, y);
        const auto seen = p.PlanetSeen;
        const std::int16_t got = Found([&] { return FindPlanetByPosition(run, x, y); }, 201);
        ASSERT_EQ(got, want) << "table " << table;
        auto want_seen = seen;
        if (want != kNone) want_seen[static_cast<std::size_t>(want)] = true;
        ASSERT_EQ(p.PlanetSeen, want_seen) << "table " << table;
      }
    }
    for (const std::string& name : names) {
      const auto seen = p.PlanetSeen;
      ASSERT_EQ(Found([&] { return FindPlanetByName(run, name); }, 41), ScanByName(p, name))
          << "table " << table << " name " << name;
      ASSERT_EQ(p.PlanetSeen, seen);  // a search by name marks nothing
    }
  }
}

TEST(PlanetIndex, NamesGivenByLoadingTheMapAreFound) {
  // The search by position that names the planets while the map loads runs
  // before the names are in; the search by name must still see them.
  MemoryHost host;
  orv::Run run(host);
  run.Source.Load(
      WithCrLf("header\n"
               "  Alpha Planets\n"
               "N X Y\n"
               "Terra 1 2\n"
               "Mars 3 4\n"
               "Terra 5 6\n"
               "\n"));
  run.Source.ReadLine(run.CurrentLine);
  PlanetTables tables;
  tables.PlanetCount = 3;
  tables.PlanetMap[1] = MapEntry{ToReal("5"), ToReal("6"), {}, {}};
  tables.PlanetMap[2] = MapEntry{ToReal("1"), ToReal("2"), {}, {}};
  tables.PlanetMap[3] = MapEntry{ToReal("3"), ToReal("4"), {}, {}};
  LoadMap(run, EncodeMap(tables));
  EXPECT_EQ(FindPlanetByName(run, "Terra"), 2);
  EXPECT_EQ(FindPlanetByName(run, "Mars"), 3);
  EXPECT_EQ(FindPlanetByPosition(run, ToReal("5.0"), ToReal("6")), 1);
}

}  // namespace
}  // namespace orv
