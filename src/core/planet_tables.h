// The planet tables: the map in memory for one run.
//
// The map file, GAME.map, is the records of planets 1, 2, 3, ... one after
// the other, with no header and nothing between or after them; a planet's
// number is its place in the file. A record is 24 bytes, four six-byte reals
// (see real48.h): X at bytes 0-5, Y at 6-11, Size at 12-17, Resources at
// 18-23. Names, seen flags and the count are not stored: every run takes the
// names from its report, and the count is the number of whole records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "numbers/real48.h"
#include "text/text.h"

namespace orv {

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

// Hash indexes of the two searches (planets/planets.h): open-addressed
// slots of planet numbers, 0 for a free slot, one table by position (X and Y
// both other than 0) and one by name. Built by the first search from the
// tables as they then stand; whatever changes a position, a name or the
// count after a search clears Built (BuildMap and LoadMap do).
inline constexpr std::size_t kPlanetIndexSlots = 2048;  // a power of 2, over twice kMaxPlanets

struct PlanetIndex {
  bool Built = false;
  std::array<std::int16_t, kPlanetIndexSlots> ByPosition{};
  std::array<std::int16_t, kPlanetIndexSlots> ByName{};
};

struct PlanetTables {
  // Indexed by planet number; slot 0 is never used.
  std::array<MapEntry, kMaxPlanets + 1> PlanetMap{};
  std::array<PlanetName, kMaxPlanets + 1> PlanetNames{};
  // Set when a search by position has returned the planet in this run.
  std::array<bool, kMaxPlanets + 1> PlanetSeen{};
  std::int16_t PlanetCount = 0;
  PlanetIndex Index;
};

}  // namespace orv
