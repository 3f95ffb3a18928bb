// Incoming groups: reads on from where the bombings step left the source
// report (after its table, or the first line) to the incoming groups table,
// and copies its title, column-letter line and rows as they stand.
#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

void ConvertIncomingGroups(Run& run) {
  if (!FindNextSection(run.Source, "IncomingGroups", run.FoundLine)) return;
  WriteLine(run, run.FoundLine);
  WriteLine(run, "");
  if (!FindNextSection(run.Source, "ODRSM", run.FoundLine)) Fail(106);
  WriteLine(run, run.FoundLine);
  CopyRows(run);
}

}  // namespace orv
