// The mass appended to every ship types row.
#include <gtest/gtest.h>

#include <string>

#include "sections/sections.h"
#include "support/step_run.h"

namespace orv {
namespace {

// The line written for one row of a one-table report.
std::string MassLine(const std::string& row) {
  StepRun step("Your Ship Types\nN D A W S C\n" + row + "\n\n");
  EXPECT_EQ(step.Do(ConvertShipTypes), 0);
  const std::string out = step.Target();
  const std::string head = "Your Ship Types\r\n\r\nN D A W S C M\r\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_EQ(out.substr(out.size() - 4), "\r\n\r\n");
  return out.substr(head.size(), out.size() - head.size() - 4);
}

TEST(ShipMass, WeaponsCountHalfAgainForEachArmamentAboveOne) {
  struct Case {
    const char* row;
    const char* line;
  } cases[] = {
      {"Hawk 10 3 5 4.5 1", "Hawk 10 3 5 4.5 1 25.50"},
      {"Hawk 10 1 5 4.5 1", "Hawk 10 1 5 4.5 1 20.50"},
      {"Hawk 10 0 5 4.5 1", "Hawk 10 0 5 4.5 1 18.00"},
      // An armament that is no whole number counts 0, so A - 1 is -1.
      {"Hawk 10 3.00 5 4.5 1", "Hawk 10 3.00 5 4.5 1 18.00"},
      {"Drone 1 $10 1 0 0", "Drone 1 $10 1 0 0 9.50"},
      // Words that are no numbers count 0; a negative value is summed as it is.
      {"Junk x y z w v", "Junk x y z w v 0.00"},
      {"Neg -2 2 1 0 0", "Neg -2 2 1 0 0 -0.50"},
      // Sums of values that are inexact in binary, rounded only when written.
      {"Fine 0.1 2 0.2 0.3 0.4", "Fine 0.1 2 0.2 0.3 0.4 1.10"},
      {"Half 0.005 1 0 0 0", "Half 0.005 1 0 0 0 0.01"},
  };
  for (const Case& c : cases) EXPECT_EQ(MassLine(c.row), c.line) << c.row;
}

TEST(ShipMass, EmptyFirstRowIsABlankAndZero) { EXPECT_EQ(MassLine(""), " 0.00"); }

TEST(ShipMass, HugeArmamentKeepsAMinusOneExact) {
  // A - 1 for the lowest 32-bit armament must not wrap around.
  EXPECT_EQ(MassLine("Big 0 $80000000 2 0 0"), "Big 0 $80000000 2 0 0 -2147483647.00");
}

}  // namespace
}  // namespace orv
