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
#include <string_view>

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

// Planets 1 to Count(), each with its map entry, its name and whether a
// search by position returned it in this run. The two searches answer from
// hash indexes (open-addressed slots of planet numbers, 0 for a free slot,
// one by position, X and Y both other than 0, and one by name), built by
// the first search after what it holds last changed: the calls that change
// positions, names or the count drop the index they touch, and keep the other.
class PlanetTables {
 public:
  static constexpr std::size_t kIndexSlots = 2048;  // a power of 2, over twice kMaxPlanets

  std::int16_t Count() const { return count_; }
  const MapEntry& Entry(std::int16_t k) const { return entries_[Slot(k)]; }
  std::string_view Name(std::int16_t k) const { return names_[Slot(k)]; }
  bool Seen(std::int16_t k) const { return seen_[Slot(k)]; }

  // No planets, none seen, none saved.
  void Clear();
  // The count grows to `count` (planets above the old count keep what they
  // held) or shrinks to it.
  void SetCount(std::int16_t count);
  // Planet k's entry and name, as the map builder reads them.
  void SetPlanet(std::int16_t k, std::string_view name, const MapEntry& entry);
  // Planet k's name, as the map loader finds it by position.
  void SetName(std::int16_t k, std::string_view name);
  // Planet k's Size and Resources, as a planet list shows them. Positions
  // and names stay, and so does the index.
  void SetSizeAndResources(std::int16_t k, const Real48& size, const Real48& resources);
  void MarkSeen(std::int16_t k) { seen_[Slot(k)] = true; }

  // Takes the records as they now stand for those of the map file (just
  // loaded from it, or just written to it).
  void MarkSaved();
  // True when the records differ from those last marked saved, byte for
  // byte: the map file would change if it were written.
  bool RecordsChanged() const;

  // The highest planet number at exactly this position (X and Y equal as
  // values), or 0 when there is none.
  std::int16_t FindByPosition(const Real48& x, const Real48& y);
  // The highest planet number of exactly this name, or 0 when there is none.
  std::int16_t FindByName(std::string_view name);

 private:
  using Slots = std::array<std::int16_t, kIndexSlots>;

  static std::size_t Slot(std::int16_t k) { return static_cast<std::size_t>(k); }
  void BuildPositionIndex();
  void BuildNameIndex();

  // Indexed by planet number; slot 0 is never used.
  std::array<MapEntry, kMaxPlanets + 1> entries_{};
  std::array<PlanetName, kMaxPlanets + 1> names_{};
  std::array<bool, kMaxPlanets + 1> seen_{};
  std::int16_t count_ = 0;
  std::array<MapEntry, kMaxPlanets + 1> saved_{};
  std::int16_t saved_count_ = 0;
  bool position_index_valid_ = false;
  bool name_index_valid_ = false;
  Slots by_position_{};
  Slots by_name_{};
};

}  // namespace orv
