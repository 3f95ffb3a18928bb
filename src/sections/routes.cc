// Routes: reads on from where the planet lists left the source report (its
// first line) to the routes table, and copies its column-letter line and rows
// under the fixed title "Your Routes".
#include "sections/sections.h"

namespace orv {

void ConvertRoutes(Run& run) {
  if (!FindNextSection(run.Source, "YourRoutes", run.FoundLine)) return;
  if (!FindNextSection(run.Source, "N$MCE", run.FoundLine)) Fail(72);
  WriteLine(run, "\t\tYour Routes");
  WriteLine(run, "");
  WriteLine(run, run.FoundLine);
  // The copy includes the empty line that closes the table.
  do {
    run.Source.ReadLine(run.CurrentLine);
    WriteLine(run, run.CurrentLine);
  } while (!run.CurrentLine.empty());
}

}  // namespace orv
