// Messages: reads on from the first line (where the header step left the
// source report) to the GLOBAL Messages title, or else to ORDERS RECEIVED, and
// copies every line after it up to the Status of Players title.
#include "sections/sections.h"

namespace orv {

void ConvertMessages(Run& run) {
  if (!FindNextSection(run.Source, "GLOBALMessages", run.FoundLine) &&
      !FindNextSection(run.Source, "ORDERSRECEIVED", run.FoundLine)) {
    return;
  }
  WriteLine(run, "\t\t\tBroadcast Message");
  WriteLine(run, "");
  WriteLine(run, run.FoundLine);

  // A found title is never the last line, so this read gets a line of the report.
  run.Source.ReadLine(run.CurrentLine);
  if (SquashedEquals(run.CurrentLine, "")) {
    // One empty line right after the title (nothing but blanks and control
    // characters) is dropped.
    if (run.Source.AtEnd()) return;
    run.Source.ReadLine(run.CurrentLine);
  }
  // The first line is copied whatever it holds. A report whose status title
  // does not follow ends the copy with its last line: nothing read past the
  // end is written.
  for (;;) {
    WriteLine(run, run.CurrentLine);
    if (run.Source.AtEnd()) return;
    run.Source.ReadLine(run.CurrentLine);
    if (SquashedEquals(run.CurrentLine, "StatusofPlayers")) return;
  }
}

}  // namespace orv
