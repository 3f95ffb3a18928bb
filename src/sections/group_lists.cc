// Group lists: reads on from where the production step left the source
// report, past the next line ending in "Planets", then takes every table whose
// title ends in "Groups". The own table is rebuilt word by word into the wider
// target row (in space or in orbit); other races' rows are copied with two
// zero columns.
#include <string>
#include <string_view>

#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

// Which columns an own table's column-letter line shows.
struct OwnLayout {
  bool HasF = false;  // word 11 is "F"
  bool HasO = false;  // word 12 is "O"
};

// A row of the own table in the target's columns. A group in space in a table
// without an O column gets a planet number drawn at random from the run's
// generator, one draw a row.
std::string OwnRow(const WordList& w, const OwnLayout& layout, Run& run) {
  std::string line;
  line.reserve(2 * kMaxLineLength);  // one allocation for the row
  for (std::size_t k = 1; k <= 10; ++k) {
    line += w[k];
    line += ' ';
  }
  std::string_view r_word = layout.HasF ? w[12] : w[11];
  std::string_view l_field = layout.HasF ? w[11] : "-";
  if (r_word.empty()) {
    line += "- - 0 0 ";
    line += l_field;
    line += " In_Orbit";
    return line;
  }
  if (layout.HasO) {
    line += w[12];
  } else {
    line += '#';
    line += IntText(RandomPlanet(run, run.Planets.PlanetCount));
  }
  line += ' ';
  line += r_word;
  line += " 0 0 ";
  line += l_field;
  line += " In_Space";
  return line;
}

void ConvertOwnTable(Run& run) {
  SplitWords(run.CurrentLine, run.Words);
  OwnLayout layout{run.Words[11] == "F", run.Words[12] == "O"};
  WriteLine(run, "\t\tYour Groups");
  WriteLine(run, "");
  WriteLine(run, "G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L");
  SeedRandom(run);
  ConvertRows(run, [&](std::string_view, const WordList& w) { return OwnRow(w, layout, run); });
}

// Another race's row as it stands, with two zero columns after it.
FixedText<kMaxLineLength + 4> RaceRow(std::string_view row) {
  FixedText<kMaxLineLength + 4> line(row);  // in place, no allocation
  line.Append(" 0 0");
  return line;
}

void ConvertRaceTable(Run& run, std::string_view heading) {
  WriteLine(run, heading);
  WriteLine(run, "");
  WriteLine(run, "#  T \t    D  W  S  C\tT\tQ  D\tP\t  M");
  ConvertRows(run, RaceRow);
}

}  // namespace

void ConvertGroupLists(Run& run) {
  if (!FindLineEnd(run.Source, "Planets", SearchFrom::kCurrentLine, run.FoundLine)) Fail(108);
  while (FindLineEnd(run.Source, "Groups", SearchFrom::kCurrentLine, run.FoundLine)) {
    SplitWords(run.FoundLine, run.Words);
    if (run.Words[1] == "Your") {
      if (!FindNextSection(run.Source, "G#TDWS", run.CurrentLine)) Fail(108);
      ConvertOwnTable(run);
    } else {
      std::string heading = "\t\t";
      heading += run.Words[1];
      heading += ' ';
      heading += run.Words[2];
      if (!FindNextSection(run.Source, "#TDWS", run.CurrentLine)) Fail(108);
      ConvertRaceTable(run, heading);
    }
  }
}

}  // namespace orv
