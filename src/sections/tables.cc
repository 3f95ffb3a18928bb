#include "sections/tables.h"

namespace orv {

bool FindStatusTable(SourceReport& report, Text& line) {
  return FindNextSection(report, "StatusofPlayers", line) &&
         FindNextSection(report, "NDWSCPI#R", line);
}

void CopyRows(Run& run) {
  std::string_view row;
  do {
    row = run.Source.NextLine();
    WriteLine(run, row);
  } while (!row.empty());
}

}  // namespace orv
