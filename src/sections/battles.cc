// Battles: reads from the top of the source report on to the first battle line;
// writes each battle's heading with the planet's number, its listing with a
// state on every group row, and a protocol line made from the group rows.
// Battles follow one another until a listing ends at a line that is none.
#include <string>

#include "planets/planets.h"
#include "sections/sections.h"

namespace orv {

namespace {

// What the group rows have shown so far. It is carried from one battle to
// the next: a battle without a row for a role repeats the earlier names.
struct BattleState {
  Text GroupOwner;
  Text FiringRace;
  Text FiringType;
  Text TargetRace;
  Text TargetType;
};

// Writes one listing line as each of the four tests that holds asks, and
// records the roles of a group row.
void ConvertListingLine(Run& run, std::string_view line, const WordViews& w, BattleState& state) {
  if (w[1].empty()) WriteLine(run, "");
  if (w[2] == "Groups") {
    state.GroupOwner = w[1] == "Your" ? run.RaceName.View() : w[1];
    WriteLine(run, line);
  }
  if (w[4] == "W") WriteLine(run, line);
  const std::int32_t ships = ToInt(w[1]);
  if (ships > 0) {
    WriteLine(run, {line, " In_Battle"});
    const Real48 weapons = ToReal(w[4]);
    const std::int32_t left = ToInt(w[9]);
    if (!weapons.IsZero() && !weapons.IsNegative() && left > 0) {
      state.FiringRace = state.GroupOwner;
      state.FiringType = w[2];
    } else if (left < ships) {
      state.TargetRace = state.GroupOwner;
      state.TargetType = w[2];
    }
  }
}

// True when the listing goes on after this line: it is no battle line, and
// it has three or more words, or is a group table title, or is empty.
bool ListingGoesOn(const WordViews& w) {
  if (w[2] == "at") return false;
  return !w[3].empty() || w[2] == "Groups" || w[1].empty();
}

}  // namespace

void ConvertBattles(Run& run) {
  const FoundLine first = FindNextSection(run.Source, "Battleat");
  if (!first) return;
  BattleState state;
  WordViews words;
  SplitWords(*first, words);
  for (;;) {
    // `words` are those of the battle line.
    const std::string planet_name(words[3]);
    const std::int16_t planet = FindPlanetByName(run.Planets, planet_name);
    WriteLine(run, "\t\tBattle at (#" + IntText(planet) + ") " + planet_name);

    // A listing that runs to the end of the report ends with its last line.
    bool next_battle = false;
    while (!run.Source.AtEnd()) {
      const std::string_view line = run.Source.NextLine();
      SplitWords(line, words);
      ConvertListingLine(run, line, words, state);
      if (!ListingGoesOn(words)) {
        next_battle = words[2] == "at";
        break;
      }
    }

    WriteLine(run, "\t\tBattle Protocol");
    WriteLine(run, "");
    std::string protocol(state.FiringRace.View());
    protocol += " ";
    protocol += state.FiringType.View();
    protocol += " fires on ";
    protocol += state.TargetRace.View();
    protocol += " ";
    protocol += state.TargetType.View();
    protocol += " : Destroyed";
    WriteLine(run, protocol);
    WriteLine(run, "");
    if (!next_battle) return;
  }
}

}  // namespace orv
