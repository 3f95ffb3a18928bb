// The planet tables: the map in memory for one run.
//
// A planet's number is its place in the map file, 1 to PlanetCount. Names
// are not stored in the map file; every run takes them from its report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/real48.h"
#include "text/text.h"

inline constexpr int kMaxPlanets = 1000;
inline constexpr std::size_t kMaxPlanetName = 21;
inline constexpr int kMapRecordSize = 4 * kReal48Size;  // X, Y, Size, Resources

using PlanetName = FixedText<kMaxPlanetName>;

struct MapEntry {
  Real48 X;
  Real48 Y;
  Real48 Size;       // as last seen in a planet list, 0 until then
  Real48 Resources;  // as last seen in a planet list, 0 until then
};

struct PlanetTables {
  // Indexed by planet number; slot 0 is never used.
  std::array<MapEntry, kMaxPlanets + 1> PlanetMap{};
  std::array<PlanetName, kMaxPlanets + 1> PlanetNames{};
  // Set when a search by position has returned the planet in this run.
  std::array<bool, kMaxPlanets + 1> PlanetSeen{};
  std::int16_t PlanetCount = 0;
};
