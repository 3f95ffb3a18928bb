// Routes: reads on from where the planet lists left the source report (its
// first line) to the routes table, and copies its column-letter line and rows
// under the fixed title "Your Routes".
#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

void ConvertRoutes(Run& run) {
  if (!FindNextSection(run.Source, "YourRoutes")) return;
  const FoundLine columns = FindNextSection(run.Source, "N$MCE");
  if (!columns) Fail(72);
  WriteLine(run, "\t\tYour Routes");
  WriteLine(run, "");
  WriteLine(run, *columns);
  CopyRows(run);
}

}  // namespace orv
