/*
 * Checks the edges of the converter without a full report: a run given no argument, the text for a
 * failure code with and without wording of its own, and the range and repeatability of the planet
 * numbers drawn from a seed.
 */
#include "convert/convert.h"

#include <gtest/gtest.h>

#include "convert/in_memory.h"
#include "support/step_run.h"

namespace orv {
namespace {

TEST(ConvertReport, NoArgumentPrintsUsage) {
  InMemoryHost host;
  EXPECT_EQ(ConvertReport(host, {}), 1);
  EXPECT_EQ(host.ConsoleText(), std::string(kBanner) + "\n" + std::string(kVersionLine) +
                                    "\nUSAGE orv2kvar.exe <rep.rep> [<outrep.rep>]\n");
  EXPECT_TRUE(host.Files.empty());
}

TEST(FailText, CodesWithoutTextOfTheirOwn) {
  EXPECT_EQ(FailText(41), "Problem #41");
  EXPECT_EQ(FailText(255), "Problem #255");
  EXPECT_EQ(FailText(201), "Map incorrect; try doing the same in a clean directory.");
}

TEST(RandomPlanet, StaysInRangeAndRepeatsWithTheSameSeed) {
  StepRun step_a, step_b;
  step_a.Seed = step_b.Seed = 7;
  orv::Run& a = step_a.run();  // "Run" alone is a member of testing::Test
  orv::Run& b = step_b.run();
  SeedRandom(a);
  SeedRandom(b);
  bool seen_low = false, seen_high = false;
  // Both runs draw in step, so equal seeds must agree at every draw, not just the first.
  for (int i = 0; i < 2000; ++i) {
    int n = RandomPlanet(a, 5);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 5);
    seen_low |= n == 1;
    seen_high |= n == 5;
    ASSERT_EQ(n, RandomPlanet(b, 5));
  }
  EXPECT_TRUE(seen_low && seen_high);
  // With no planets to draw from the answer is 0, outside the range 1 to n.
  EXPECT_EQ(RandomPlanet(a, 0), 0);
}

}  // namespace
}  // namespace orv
