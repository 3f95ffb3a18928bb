// Bombings: reads from the top of the source report on to the first bombings
// table; writes each row with the planet's number before its name and the
// fourth word again before "Wiped". Leaves the report just after the table.
#include <cstdint>
#include <string>
#include <string_view>

#include "planets/planets.h"
#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

// Words 1 to 9 with the planet's number after word 2, cut at 255 characters
// as a line is; word 4 again and "Wiped" follow uncut.
std::string BombingRow(const WordViews& w, std::int16_t planet) {
  Text fields(w[1]);
  fields.Append(" ");
  fields.Append(w[2]);
  fields.Append(" ");
  fields.Append(IntText(planet));
  for (int k = 3; k <= 9; ++k) {
    fields.Append(" ");
    fields.Append(w[k]);
  }
  return std::string(fields.View()) + " " + std::string(w[4]) + " Wiped";
}

}  // namespace

void ConvertBombings(Run& run) {
  if (!FindNextSection(run.Source, "Bombings")) return;
  WriteLine(run, "\t\tBombings");
  WriteLine(run, "");
  if (!FindNextSection(run.Source, "WONPIP$MC")) Fail(42);
  WriteLine(run, "W O # N P I P $ M C A");
  ConvertRows(run, [&run](std::string_view, const WordViews& w) {
    return BombingRow(w, FindPlanetByName(run.Planets, w[3]));
  });
}

}  // namespace orv
