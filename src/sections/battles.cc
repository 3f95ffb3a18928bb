// Battles: rewinds the source report and reads from the first battle line on;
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
void ConvertListingLine(Run& run, BattleState& state) {
  const WordList& w = run.Words;
  if (w[1].empty()) WriteLine(run, "");
  if (w[2] == "Groups") {
    state.GroupOwner = w[1] == "Your" ? run.RaceName.view() : w[1];
    WriteLine(run, run.CurrentLine);
  }
  if (w[4] == "W") WriteLine(run, run.CurrentLine);
  const std::int32_t ships = ToInt(w[1]);
  if (ships > 0) {
    WriteLine(run, std::string(run.CurrentLine.view()) + " In_Battle");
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
bool ListingGoesOn(const WordList& w) {
  if (w[2] == "at") return false;
  return !w[3].empty() || w[2] == "Groups" || w[1].empty();
}

}  // namespace

void ConvertBattles(Run& run) {
  if (!FindSectionFromStart(run.Source, "Battleat", run.CurrentLine)) return;
  BattleState state;
  for (;;) {
    SplitWords(run.CurrentLine, run.Words);
    const std::int16_t planet = FindPlanetByName(run, run.Words[3]);
    WriteLine(run, "\t\tBattle at (#" + IntText(planet) + ") " + std::string(run.Words[3]));

    // A listing that runs to the end of the report ends with its last line.
    bool next_battle = false;
    while (!run.Source.AtEnd()) {
      run.Source.ReadLine(run.CurrentLine);
      SplitWords(run.CurrentLine, run.Words);
      ConvertListingLine(run, state);
      if (!ListingGoesOn(run.Words)) {
        next_battle = run.Words[2] == "at";
        break;
      }
    }

    WriteLine(run, "\t\tBattle Protocol");
    WriteLine(run, "");
    std::string protocol(state.FiringRace.view());
    protocol += " ";
    protocol += state.FiringType.view();
    protocol += " fires on ";
    protocol += state.TargetRace.view();
    protocol += " ";
    protocol += state.TargetType.view();
    protocol += " : Destroyed";
    WriteLine(run, protocol);
    WriteLine(run, "");
    if (!next_battle) return;
  }
}

}  // namespace orv
