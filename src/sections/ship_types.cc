// Ship types: reads on from the end of the status table (no rewind) to every
// later table whose title ends in "Ship Types", and copies each one with the
// ship's mass appended to every row. The last, failed search rewinds.
#include <cstdint>
#include <string>
#include <string_view>

#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

// D + W + S + C + (W / 2) * (A - 1), summed left to right and stored once:
// the weapons count in full once and half again for each armament above 1.
Real48 ShipMass(const WordViews& words) {
  const ExtendedReal drive = RealValue(ToReal(words[2]));
  const std::int64_t armament = ToInt(words[3]);
  const ExtendedReal weapons = RealValue(ToReal(words[4]));
  const ExtendedReal shields = RealValue(ToReal(words[5]));
  const ExtendedReal cargo = RealValue(ToReal(words[6]));
  const ExtendedReal extra(armament - 1);
  return StoreReal(drive + weapons + shields + cargo + (weapons / ExtendedReal(2)) * extra);
}

// The row as it stands, with its mass after it.
std::string ShipTypeRow(std::string_view row, const WordViews& words) {
  return std::string(row) + " " + RealText(ShipMass(words), 1, 2);
}

}  // namespace

void ConvertShipTypes(Run& run) {
  while (const FoundLine title = FindLineEnd(run.Source, "Ship Types", SearchFrom::kCurrentLine)) {
    WriteLine(run, *title);
    const FoundLine columns = FindNextSection(run.Source, "NDAWSC");
    if (!columns) Fail(104);
    WriteLine(run, "");
    WriteLine(run, {*columns, " M"});
    ConvertRows(run, ShipTypeRow);
  }
}

}  // namespace orv
