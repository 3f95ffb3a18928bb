// The searches by position and by name answer from hash indexes; here they
// are held against the plain scan of every entry (the highest number that
// matches, the planet found marked seen) on tables full of repeats.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "planets/planets.h"
#include "support/step_run.h"

namespace orv {
namespace {

constexpr std::int16_t kNone = 0;

std::int16_t ScanByPosition(const PlanetTables& p, const Real48& x, const Real48& y) {
  std::int16_t found = kNone;
  for (std::int16_t k = 1; k <= p.Count(); ++k) {
    const MapEntry& e = p.Entry(k);
    if (e.X == x && e.Y == y) found = k;
  }
  return found;
}

std::int16_t ScanByName(const PlanetTables& p, std::string_view name) {
  std::int16_t found = kNone;
  for (std::int16_t k = 1; k <= p.Count(); ++k) {
    if (p.Name(k) == name) found = k;
  }
  return found;
}

// The number found, or 0 when the search ends the run with its code.
std::int16_t Found(StepRun& step, auto&& search, int code) {
  std::int16_t found = kNone;
  const int status = step.Do([&](orv::Run&) { found = search(); });
  if (status != 0) {
    EXPECT_EQ(status, code);
  }
  return found;
}

std::vector<bool> SeenFlags(const PlanetTables& p) {
  std::vector<bool> seen;
  for (std::int16_t k = 1; k <= kMaxPlanets; ++k) seen.push_back(p.Seen(k));
  return seen;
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
    StepRun step;
    PlanetTables& p = step.Planets();
    const auto count =
        static_cast<std::int16_t>(table == 0 ? 0 : 1 + next() % (table < 30 ? 12 : 1000));
    // Positions beyond the count are no planets.
    const auto beyond = static_cast<std::int16_t>(count < kMaxPlanets ? count + 1 : count);
    p.SetCount(beyond);
    for (std::int16_t k = 1; k <= count; ++k) {
      const Real48 x = coords[next() % coords.size()];
      const Real48 y = coords[next() % coords.size()];
      p.SetPlanet(k, names[next() % names.size()], MapEntry{x, y, {}, {}});
    }
    if (beyond != count) p.SetPlanet(beyond, "", MapEntry{coords[0], coords[0], {}, {}});
    p.SetCount(count);
    for (const Real48& x : coords) {
      for (const Real48& y : coords) {
        const std::int16_t want = ScanByPosition(p, x, y);
        const auto seen = SeenFlags(p);
        const std::int16_t got = Found(
            step, [&] { return FindPlanetByPosition(p, x, y); }, 201);
        ASSERT_EQ(got, want) << "table " << table;
        auto want_seen = seen;
        if (want != kNone) want_seen[static_cast<std::size_t>(want - 1)] = true;
        ASSERT_EQ(SeenFlags(p), want_seen) << "table " << table;
      }
    }
    for (const std::string& name : names) {
      const auto seen = SeenFlags(p);
      ASSERT_EQ(Found(
                    step, [&] { return FindPlanetByName(p, name); }, 41),
                ScanByName(p, name))
          << "table " << table << " name " << name;
      ASSERT_EQ(SeenFlags(p), seen);  // a search by name marks nothing
    }
  }
}

TEST(PlanetIndex, FollowsEveryChangeAfterASearch) {
  // Each change comes after searches that built both indexes: what it
  // changes is found as it now stands, and what it leaves is still found.
  const Real48 one = ToReal("1"), two = ToReal("2"), three = ToReal("3");
  const struct {
    const char* what;
    void (*change)(PlanetTables&);
  } changes[] = {
      {"SetName", [](PlanetTables& p) { p.SetName(2, "Venus"); }},
      {"SetName to a name another planet has", [](PlanetTables& p) { p.SetName(1, "Mars"); }},
      {"SetPlanet moves a planet",
       [](PlanetTables& p) {
         p.SetPlanet(3, "Pluto", MapEntry{ToReal("1"), ToReal("2"), {}, {}});
       }},
      {"SetCount shrinks", [](PlanetTables& p) { p.SetCount(2); }},
      {"SetCount grows back", [](PlanetTables& p) { p.SetCount(3); }},
      {"SetSizeAndResources", [](PlanetTables& p) { p.SetSizeAndResources(1, ToReal("9"), {}); }},
  };
  StepRun step;
  PlanetTables& p = step.Planets();
  p.SetCount(3);
  p.SetPlanet(1, "Terra", MapEntry{one, two, {}, {}});
  p.SetPlanet(2, "Mars", MapEntry{two, three, {}, {}});
  p.SetPlanet(3, "Terra", MapEntry{three, one, {}, {}});
  const std::vector<std::string> names = {"Terra", "Mars", "Venus", "Pluto"};
  const auto check = [&](const char* after) {
    for (const Real48& x : {one, two, three}) {
      for (const Real48& y : {one, two, three}) {
        ASSERT_EQ(Found(
                      step, [&] { return FindPlanetByPosition(p, x, y); }, 201),
                  ScanByPosition(p, x, y))
            << "after " << after;
      }
    }
    for (const std::string& name : names) {
      ASSERT_EQ(Found(
                    step, [&] { return FindPlanetByName(p, name); }, 41),
                ScanByName(p, name))
          << "after " << after << ", name " << name;
    }
  };
  check("the tables were filled");
  for (const auto& c : changes) {
    c.change(p);
    check(c.what);
  }
}

TEST(PlanetIndex, NamesGivenByLoadingTheMapAreFound) {
  // The search by position that names the planets while the map loads runs
  // before the names are in; the search by name must still see them.
  StepRun maker;
  PlanetTables& tables = maker.Planets();
  tables.SetCount(3);
  tables.SetPlanet(1, "", MapEntry{ToReal("5"), ToReal("6"), {}, {}});
  tables.SetPlanet(2, "", MapEntry{ToReal("1"), ToReal("2"), {}, {}});
  tables.SetPlanet(3, "", MapEntry{ToReal("3"), ToReal("4"), {}, {}});

  StepRun step(
      "header\n"
      "  Alpha Planets\n"
      "N X Y\n"
      "Terra 1 2\n"
      "Mars 3 4\n"
      "Terra 5 6\n"
      "\n");
  step.NextLine();
  PlanetTables& p = step.Planets();
  ASSERT_EQ(step.Do([&](orv::Run& run) { LoadPlanetTables(run.Source, EncodeMap(tables), p); }), 0);
  EXPECT_EQ(FindPlanetByName(p, "Terra"), 2);
  EXPECT_EQ(FindPlanetByName(p, "Mars"), 3);
  EXPECT_EQ(FindPlanetByPosition(p, ToReal("5.0"), ToReal("6")), 1);
}

}  // namespace
}  // namespace orv
