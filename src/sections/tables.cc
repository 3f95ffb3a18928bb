/*
 * Both functions move the source report's shared reading position.
 */
#include "sections/tables.h"

namespace orv {

FoundLine FindStatusTable(SourceReport& report) {
  if (!FindNextSection(report, "StatusofPlayers")) return std::nullopt;
  return FindNextSection(report, "NDWSCPI#R");
}

void CopyRows(Run& run) {
  std::string_view row;
  // Tested after writing, so the closing empty line is copied too.
  do {
    row = run.Source.NextLine();
    WriteLine(run, row);
  } while (!row.empty());
}

}  // namespace orv
