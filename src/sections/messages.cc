// Messages: reads on from the first line (where the header step left the
// source report) to the GLOBAL Messages title, or else to ORDERS RECEIVED, and
// copies every line after it up to the Status of Players title.
#include "sections/sections.h"

namespace orv {

void ConvertMessages(Run& run) {
  FoundLine title = FindNextSection(run.Source, "GLOBALMessages");
  if (!title) title = FindNextSection(run.Source, "ORDERSRECEIVED");
  if (!title) return;
  WriteLine(run, "\t\t\tBroadcast Message");
  WriteLine(run, "");
  WriteLine(run, *title);

  // A found title is never the last line, so this read gets a line of the
  // report. The lines are copied from where they stand.
  std::string_view line = run.Source.NextLine();
  if (SquashedEquals(line, "")) {
    // One empty line right after the title (nothing but blanks and control
    // characters) is dropped.
    if (run.Source.AtEnd()) return;
    line = run.Source.NextLine();
  }
  // The first line is copied whatever it holds. A report whose status title
  // does not follow ends the copy with its last line: nothing read past the
  // end is written.
  for (;;) {
    WriteLine(run, line);
    if (run.Source.AtEnd()) return;
    line = run.Source.NextLine();
    if (SquashedEquals(line, "StatusofPlayers")) return;
  }
}

}  // namespace orv
