// Ships in production: reads on from where the routes step left the source
// report to the production table, and writes each row's first four words with
// the planet's number in front and two zero columns after.
#include <cstdint>
#include <string>
#include <string_view>

#include "planets/planets.h"
#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

// The planet's number, the row's first four words and two zero columns.
std::string ProductionRow(const WordViews& w, std::int16_t planet) {
  std::string line = IntText(planet);
  for (std::size_t k = 1; k <= 4; ++k) {
    line += ' ';
    line += w[k];
  }
  line += " 0 0";
  return line;
}

}  // namespace

void ConvertProduction(Run& run) {
  if (!FindNextSection(run.Source, "ShipsInProduction")) return;
  WriteLine(run, "\t\tShips In Production");
  WriteLine(run, "");
  if (!FindNextSection(run.Source, "NPNU")) Fail(72);
  WriteLine(run, "# N S C P L M");
  ConvertRows(run, [&run](std::string_view, const WordViews& w) {
    return ProductionRow(w, FindPlanetByName(run.Planets, w[1]));
  });
}

}  // namespace orv
