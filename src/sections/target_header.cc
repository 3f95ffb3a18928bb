// The target report's five header lines: the playing field's size, read
// below the text map, and the number of planets and of players, counted in
// the status table. Rewinds the source report when done.
#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

void WriteTargetHeader(Run& run) {
  SourceReport& source = run.Source;
  if (!FindStatusTable(source, run.FoundLine)) Fail(99);
  // The lines after the column letters up to and including the first empty one.
  do {
    run.PlayerCount = static_cast<std::int16_t>(run.PlayerCount + 1);
    source.ReadLine(run.CurrentLine);
  } while (!run.CurrentLine.empty());

  if (!FindLineAt(source, kDashLine, 1, SearchFrom::kFirstLine, run.FoundLine)) Fail(100);
  if (!FindLineAt(source, kDashLine, 1, SearchFrom::kCurrentLine, run.FoundLine)) Fail(100);
  source.ReadLine(run.CurrentLine);
  SplitWords(run.CurrentLine, run.Words);
  std::string_view size = run.Words[2];
  size = size.substr(0, size.find_first_of(".,"));
  run.SourceSize = static_cast<std::int16_t>(ToInt(size));
  run.TargetSize = static_cast<std::int16_t>(2 * run.SourceSize + 10);

  std::string line = "\t";
  line += run.RaceName.view();
  line += " Report for Orvane KVAR ";
  line += run.GameName.view();
  line += " Turn ";
  line += IntText(run.TurnNumber);
  line += " Dez comz adnaznachna";
  WriteLine(run, line);
  line = "\t\tOrvane KVAR version 3.xx convertion by ";
  line += kAuthor;
  WriteLine(run, line);
  WriteLine(run, "");
  line = "\t\t\tSize: ";
  line += IntText(run.TargetSize);
  line += "  Planets: ";
  line += IntText(run.Planets.PlanetCount);
  line += "  Players: ";
  line += IntText(run.PlayerCount);
  WriteLine(run, line);
  WriteLine(run, "");
  source.Rewind();
}

}  // namespace orv
