// Ships in production: reads on from where the routes step left the source
// report to the production table, and writes each row's first four words with
// the planet's number in front and two zero columns after.
#include <string>

#include "planets/planets.h"
#include "sections/sections.h"

namespace orv {

void ConvertProduction(Run& run) {
  if (!FindNextSection(run.Source, "ShipsInProduction", run.FoundLine)) return;
  WriteLine(run, "\t\tShips In Production");
  WriteLine(run, "");
  if (!FindNextSection(run.Source, "NPNU", run.FoundLine)) Fail(72);
  WriteLine(run, "# N S C P L M");
  // The line after the column-letter line is a row whatever it holds.
  run.Source.ReadLine(run.CurrentLine);
  do {
    SplitWords(run.CurrentLine, run.Words);
    const WordList& w = run.Words;
    std::string line = IntText(FindPlanetByName(run, w[1]));
    for (std::size_t k = 1; k <= 4; ++k) {
      line += ' ';
      line += w[k];
    }
    line += " 0 0";
    WriteLine(run, line);
    run.Source.ReadLine(run.CurrentLine);
  } while (!run.CurrentLine.empty());
  WriteLine(run, "");
}

}  // namespace orv
