// Map window: reads nothing from the source report (and leaves its position
// alone); writes a heading around a quarter of the target size and a fixed
// frame of four lines labelled with the field's corners.
#include <string>

#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

void WriteMapWindow(Run& run) {
  const std::string size = IntText(run.TargetSize);
  const std::string centre =
      RealText(StoreReal(ExtendedReal(run.TargetSize) / ExtendedReal(4)), 1, 2);
  WriteLine(run, "\t\tMap around (" + centre + "," + centre + ") size " + size);
  WriteLine(run, "");
  WriteLine(run, "0,0\t\t\t\t\t\t\t\t\t" + size + ",0");
  WriteLine(run, kDashLine);
  WriteLine(run, kDashLine);
  WriteLine(run, size + ",0\t\t\t\t\t\t\t\t\t" + size + "," + size);
  WriteLine(run, "");
}

}  // namespace orv
