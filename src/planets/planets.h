// Building, loading and saving the map, and finding planets in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/run.h"

namespace orv {

// Makes a new map from the planet lists of the source report, read on from
// the line after the header line, and writes the map file. For a report of a
// turn other than 0 it first asks for a key press; ESC ends the run (code 4).
void BuildMap(Run& run);

// Takes the map file's records, then names the report's planets by their
// positions, marking each as seen (code 201 for a position not in the map).
void LoadMap(Run& run, std::string_view map_bytes);

// The map file's bytes: records 1 to PlanetCount, 24 bytes each.
std::string EncodeMap(const PlanetTables& planets);

// The highest planet number at exactly this position; marks it as seen.
// Fail 201 when there is none.
std::int16_t FindPlanetByPosition(Run& run, const Real48& x, const Real48& y);

// The highest planet number of exactly this name. Fail 41 when there is none.
std::int16_t FindPlanetByName(Run& run, std::string_view name);

}  // namespace orv
