// Group lists: reads on from where the production step left the source
// report, past the next line ending in "Planets", then takes every table whose
// title ends in "Groups". The own table is rebuilt word by word into the wider
// target row (in space or in orbit); other races' rows are copied with two
// zero columns.
#include <string>
#include <string_view>

#include "sections/sections.h"

namespace orv {

namespace {

// Which columns an own table's column-letter line shows.
struct OwnLayout {
  bool HasF = false;  // word 11 is "F"
  bool HasO = false;  // word 12 is "O"
};

std::string OwnRow(Run& run, const OwnLayout& layout) {
  const WordList& w = run.Words;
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
  // The line after the column-letter line is a row whatever it holds.
  run.Source.ReadLine(run.CurrentLine);
  SeedRandom(run);
  do {
    SplitWords(run.CurrentLine, run.Words);
    WriteLine(run, OwnRow(run, layout));
    run.Source.ReadLine(run.CurrentLine);
  } while (!run.CurrentLine.empty());
  WriteLine(run, "");
}

void ConvertRaceTable(Run& run, std::string_view heading) {
  WriteLine(run, heading);
  WriteLine(run, "");
  WriteLine(run, "#  T \t    D  W  S  C\tT\tQ  D\tP\t  M");
  run.Source.ReadLine(run.CurrentLine);
  do {
    FixedText<kMaxLineLength + 4> line(run.CurrentLine.view());  // in place, no allocation
    line.Append(" 0 0");
    WriteLine(run, line);
    run.Source.ReadLine(run.CurrentLine);
  } while (!run.CurrentLine.empty());
  WriteLine(run, "");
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
