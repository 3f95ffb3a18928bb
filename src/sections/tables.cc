#include "sections/tables.h"

namespace orv {

void CopyRows(Run& run) {
  do {
    run.Source.ReadLine(run.CurrentLine);
    WriteLine(run, run.CurrentLine);
  } while (!run.CurrentLine.empty());
}

}  // namespace orv
