#include "sections/tables.h"

namespace orv {

bool FindStatusTable(SourceReport& report, Text& line) {
  return FindNextSection(report, "StatusofPlayers", line) &&
         FindNextSection(report, "NDWSCPI#R", line);
}

void CopyRows(Run& run) {
  do {
    run.Source.ReadLine(run.CurrentLine);
    WriteLine(run, run.CurrentLine);
  } while (!run.CurrentLine.empty());
}

}  // namespace orv
