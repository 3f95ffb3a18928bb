// Bombings: rewinds the source report and reads on to the first bombings
// table; writes each row with the planet's number before its name and the
// fourth word again before "Wiped". Leaves the report just after the table.
#include "planets/planets.h"
#include "sections/sections.h"

namespace orv {

void ConvertBombings(Run& run) {
  run.Source.Rewind();
  if (!FindNextSection(run.Source, "Bombings", run.FoundLine)) return;
  WriteLine(run, "\t\tBombings");
  WriteLine(run, "");
  if (!FindNextSection(run.Source, "WONPIP$MC", run.FoundLine)) Fail(42);
  WriteLine(run, "W O # N P I P $ M C A");
  // The line after the column letters is a row whatever it holds; the
  // first empty line ends the table (a read at the end of the report is one).
  run.Source.ReadLine(run.CurrentLine);
  do {
    SplitWords(run.CurrentLine, run.Words);
    const WordList& w = run.Words;
    const std::int16_t planet = FindPlanetByName(run, w[3]);
    // The first ten fields are rebuilt in CurrentLine, which cuts them at
    // 255 characters; the repeated fourth word and "Wiped" follow uncut.
    Text& row = run.CurrentLine;
    row.Assign(w[1]);
    row.Append(" ");
    row.Append(w[2]);
    row.Append(" ");
    row.Append(IntText(planet));
    for (int k = 3; k <= 9; ++k) {
      row.Append(" ");
      row.Append(w[k]);
    }
    WriteLine(run, std::string(row.view()) + " " + std::string(w[4]) + " Wiped");
    run.Source.ReadLine(run.CurrentLine);
  } while (!run.CurrentLine.empty());
  WriteLine(run, "");
}

}  // namespace orv
