// Building and loading the planet tables, the map file's bytes, and finding
// planets in the tables. Nothing here reads or writes a file: the conversion
// hands in the map file's bytes and saves the ones it gets back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/planet_tables.h"
#include "text/report.h"

namespace orv {

// The console line of a map or a report with more planets than the tables hold.
inline constexpr std::string_view kTooManyPlanets = "Too many planets (at most 1000)";

// Makes new tables from the planet lists of the source report, read on from
// its current line; rewinds it when done. A turn-0 report numbers its
// planets by their rows' first words, a later one in the order of its rows.
void BuildPlanetTables(SourceReport& source, bool turn_zero, PlanetTables& planets);

// Takes the map file's records, then names the report's planets (read on
// from its current line) by their positions, marking each as seen (code 201
// for a position not in the map).
void LoadPlanetTables(SourceReport& source, std::string_view map_bytes, PlanetTables& planets);

// The map file's bytes: records 1 to Count(), 24 bytes each.
std::string EncodeMap(const PlanetTables& planets);

// The highest planet number at exactly this position; marks it as seen.
// Fail 201 when there is none.
std::int16_t FindPlanetByPosition(PlanetTables& planets, const Real48& x, const Real48& y);

// The highest planet number of exactly this name. Fail 41 when there is none.
std::int16_t FindPlanetByName(PlanetTables& planets, std::string_view name);

}  // namespace orv
