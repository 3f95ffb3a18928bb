// Incoming groups: reads on from where the bombings step left the source
// report (after its table, or the first line) to the incoming groups table,
// and copies its title, column-letter line and rows as they stand.
#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

void ConvertIncomingGroups(Run& run) {
  const FoundLine title = FindNextSection(run.Source, "IncomingGroups");
  if (!title) return;
  WriteLine(run, *title);
  WriteLine(run, "");
  const FoundLine columns = FindNextSection(run.Source, "ODRSM");
  if (!columns) Fail(106);
  WriteLine(run, *columns);
  CopyRows(run);
}

}  // namespace orv
