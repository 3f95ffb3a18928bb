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

// Writes a row of the own table in the target's columns, piece by piece
// into the target. A group in space in a table without an O column gets a
// planet number drawn at random from the run's generator, one draw a row.
void WriteOwnRow(Run& run, const WordViews& w, const OwnLayout& layout) {
  const std::string_view r_word = layout.HasF ? w[12] : w[11];
  const std::string_view l_field = layout.HasF ? w[11] : "-";
  const std::string_view sp = " ";
  if (r_word.empty()) {
    WriteLine(run, {w[1], sp, w[2], sp, w[3], sp, w[4],  sp, w[5],       sp,      w[6],       sp,
                    w[7], sp, w[8], sp, w[9], sp, w[10], sp, "- - 0 0 ", l_field, " In_Orbit"});
    return;
  }
  const std::string drawn =
      layout.HasO ? std::string() : IntText(RandomPlanet(run, run.Planets.PlanetCount));
  const std::string_view from = layout.HasO ? w[12] : std::string_view(drawn);
  WriteLine(run, {w[1], sp,   w[2],   sp,      w[3],    sp,         w[4],
                  sp,   w[5], sp,     w[6],    sp,      w[7],       sp,
                  w[8], sp,   w[9],   sp,      w[10],   sp,         layout.HasO ? "" : "#",
                  from, sp,   r_word, " 0 0 ", l_field, " In_Space"});
}

void ConvertOwnTable(Run& run) {
  SplitWords(run.CurrentLine, run.Words);
  OwnLayout layout{run.Words[11] == "F", run.Words[12] == "O"};
  WriteLine(run, "\t\tYour Groups");
  WriteLine(run, "");
  WriteLine(run, "G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L");
  SeedRandom(run);
  // A row is read as far as its 12th word.
  ConvertRows(
      run, [&](std::string_view, const WordViews& w) { WriteOwnRow(run, w, layout); }, 12);
}

void ConvertRaceTable(Run& run, std::string_view heading) {
  WriteLine(run, heading);
  WriteLine(run, "");
  WriteLine(run, "#  T \t    D  W  S  C\tT\tQ  D\tP\t  M");
  // Another race's row as it stands, with two zero columns after it.
  ConvertRows(run, [&](std::string_view row) { WriteLine(run, {row, " 0 0"}); });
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
