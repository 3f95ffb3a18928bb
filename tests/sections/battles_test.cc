// The protocol line of a battle: which group fires and which is destroyed,
// and how the roles carry over from one battle to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sections/sections.h"
#include "support/step_run.h"

namespace orv {
namespace {

struct Battles {
  StepRun step;
  int Status = 0;

  Battles() {
    step.run().RaceName.Assign("Humans");
    step.NamePlanets({"Terra", "Mars"});
  }
  // The target lines written for a report given as lines.
  std::vector<std::string> Convert(const std::vector<std::string>& report) {
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    step.Load(text);
    Status = step.Do(ConvertBattles);
    return step.TargetLines();
  }
  // The protocol lines, one per battle.
  std::vector<std::string> Protocols(const std::vector<std::string>& report) {
    std::vector<std::string> lines = Convert(report), out;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
      if (lines[i] == "\t\tBattle Protocol") out.push_back(lines[i + 2]);
    }
    return out;
  }
};

TEST(BattleProtocol, Roles) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // after "Zorgons Groups"
    const char* protocol;
  } cases[] = {
      {"armed, kept some ships: fires",
       {"5 Raider 1 2.00 1 0 - 0 3", "3 Drone 2 0 1 0 - 0 0"},
       "Zorgons Raider fires on Zorgons Drone : Destroyed"},
      {"armed, lost all: target",
       {"4 Hawk 1 1.50 1 0 - 0 4", "2 Raider 1 2.00 1 0 - 0 0"},
       "Zorgons Hawk fires on Zorgons Raider : Destroyed"},
      {"unarmed, lost none: no role", {"4 Probe 1 0 1 0 - 0 4"}, "  fires on   : Destroyed"},
      {"unarmed, kept some: target",
       {"4 Probe 1 0 1 0 - 0 1"},
       "  fires on Zorgons Probe : Destroyed"},
      {"negative weapons count as unarmed", {"4 Odd 1 -1 1 0 - 0 4"}, "  fires on   : Destroyed"},
      {"the last of each role wins",
       {"1 A 1 1 1 0 - 0 1", "1 B 1 1 1 0 - 0 1", "2 C 1 0 1 0 - 0 0", "2 D 1 0 1 0 - 0 1"},
       "Zorgons B fires on Zorgons D : Destroyed"},
  };
  for (const Case& c : cases) {
    Battles b;
    std::vector<std::string> report = {"Battle at Terra", "Zorgons Groups"};
    report.insert(report.end(), c.rows.begin(), c.rows.end());
    report.push_back("Done");
    EXPECT_EQ(b.Protocols(report), std::vector<std::string>{c.protocol}) << c.what;
  }
}

TEST(BattleProtocol, RolesCarryOverAndOwnersFollowTitles) {
  Battles b;
  EXPECT_EQ(b.Protocols({"Battle at Terra",
                         "2 Drone 1 0 1 0 - 0 0",  // before any title: no owner
                         "Your Groups", "2 Hawk 1 1.50 1 0 - 0 2", "Battle at Mars",
                         "Zorgons Groups", "3 Probe 1 0 1 0 - 0 1", "Battle at Terra", "Ork Groups",
                         "1 Hawk 1 0 1 0 - 0 1", "End"}),
            (std::vector<std::string>{"Humans Hawk fires on  Drone : Destroyed",
                                      "Humans Hawk fires on Zorgons Probe : Destroyed",
                                      "Humans Hawk fires on Zorgons Probe : Destroyed"}));
}

TEST(BattleListing, EachTestThatHoldsWrites) {
  Battles b;
  // A title whose fourth word is W is written twice; a row titled Groups
  // three times; a line of three words that fits no test is dropped.
  EXPECT_EQ(b.Convert({"Battle at Mars", "Your Groups x W", "   ", "3 Groups 1 W 0 0 - 0 3",
                       "not a row", "Next"}),
            (std::vector<std::string>{"\t\tBattle at (#2) Mars", "Your Groups x W",
                                      "Your Groups x W", "", "3 Groups 1 W 0 0 - 0 3",
                                      "3 Groups 1 W 0 0 - 0 3", "3 Groups 1 W 0 0 - 0 3 In_Battle",
                                      "\t\tBattle Protocol", "", "  fires on   : Destroyed", ""}));
}

TEST(BattleListing, EndsAtTheReportsEnd) {
  Battles b;
  // The battle line is the report's last line: an empty listing.
  EXPECT_EQ(b.Convert({"Battle at Terra", "Battle at Mars"}),
            (std::vector<std::string>{"\t\tBattle at (#1) Terra", "\t\tBattle Protocol", "",
                                      "  fires on   : Destroyed", "", "\t\tBattle at (#2) Mars",
                                      "\t\tBattle Protocol", "", "  fires on   : Destroyed", ""}));
}

TEST(BattleListing, UnknownPlanetFails) {
  Battles b;
  b.Convert({"Battle at Venus", "End"});
  EXPECT_EQ(b.Status, 41);
}

}  // namespace
}  // namespace orv
