// The planet tables' setters and their two indexes.
#include "core/planet_tables.h"

#include <algorithm>

namespace orv {
namespace {

constexpr std::size_t kSlotMask = PlanetTables::kIndexSlots - 1;

// The one test of a position: X and Y equal as values.
bool IsAt(const MapEntry& e, const Real48& x, const Real48& y) { return e.X == x && e.Y == y; }

// The twelve bytes of X and Y, hashed for the index. Two reals other than 0
// are equal exactly when their six bytes are, so equal positions that are
// in the index have equal keys.
using PositionBytes = std::array<std::uint8_t, 2 * kReal48Size>;

PositionBytes PositionKey(const Real48& x, const Real48& y) {
  PositionBytes key;
  std::copy(x.Bytes.begin(), x.Bytes.end(), key.begin());
  std::copy(y.Bytes.begin(), y.Bytes.end(), key.begin() + kReal48Size);
  return key;
}

// FNV-1a, then the high bits folded down: the slots take the low bits.
template <typename Bytes>
std::size_t HashBytes(const Bytes& bytes) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (auto c : bytes) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 0x100000001B3ULL;
  }
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// Puts planet k in the slot of its key, or in place of an earlier planet
// with the same key: numbers go in rising, so a key keeps its highest one.
template <typename Slots, typename Same>
void InsertPlanet(Slots& slots, std::size_t hash, std::int16_t k, Same same) {
  for (std::size_t slot = hash & kSlotMask;; slot = (slot + 1) & kSlotMask) {
    if (slots[slot] == 0 || same(slots[slot])) {
      slots[slot] = k;
      return;
    }
  }
}

bool SameBytes(const Real48& a, const Real48& b) { return a.Bytes == b.Bytes; }

}  // namespace

void PlanetTables::Clear() {
  count_ = 0;
  seen_.fill(false);
  saved_count_ = 0;
  position_index_valid_ = name_index_valid_ = false;
}

void PlanetTables::SetCount(std::int16_t count) {
  count_ = count;
  position_index_valid_ = name_index_valid_ = false;
}

void PlanetTables::SetPlanet(std::int16_t k, std::string_view name, const MapEntry& entry) {
  names_[Slot(k)].Assign(name);
  entries_[Slot(k)] = entry;
  position_index_valid_ = name_index_valid_ = false;
}

void PlanetTables::SetName(std::int16_t k, std::string_view name) {
  names_[Slot(k)].Assign(name);
  name_index_valid_ = false;
}

void PlanetTables::SetSizeAndResources(std::int16_t k, const Real48& size,
                                       const Real48& resources) {
  MapEntry& e = entries_[Slot(k)];
  e.Size = size;
  e.Resources = resources;
}

void PlanetTables::MarkSaved() {
  std::copy(entries_.begin() + 1, entries_.begin() + 1 + count_, saved_.begin() + 1);
  saved_count_ = count_;
}

bool PlanetTables::RecordsChanged() const {
  if (count_ != saved_count_) return true;
  for (std::int16_t k = 1; k <= count_; ++k) {
    const MapEntry& now = entries_[Slot(k)];
    const MapEntry& then = saved_[Slot(k)];
    if (!SameBytes(now.X, then.X) || !SameBytes(now.Y, then.Y) || !SameBytes(now.Size, then.Size) ||
        !SameBytes(now.Resources, then.Resources)) {
      return true;
    }
  }
  return false;
}

void PlanetTables::BuildPositionIndex() {
  by_position_.fill(0);
  for (std::int16_t k = 1; k <= count_; ++k) {
    const MapEntry& e = entries_[Slot(k)];
    if (e.X.IsZero() || e.Y.IsZero()) continue;
    InsertPlanet(by_position_, HashBytes(PositionKey(e.X, e.Y)), k,
                 [&](std::int16_t j) { return IsAt(entries_[Slot(j)], e.X, e.Y); });
  }
  position_index_valid_ = true;
}

void PlanetTables::BuildNameIndex() {
  by_name_.fill(0);
  for (std::int16_t k = 1; k <= count_; ++k) {
    const std::string_view name = names_[Slot(k)];
    InsertPlanet(by_name_, HashBytes(name), k,
                 [&](std::int16_t j) { return names_[Slot(j)] == name; });
  }
  name_index_valid_ = true;
}

std::int16_t PlanetTables::FindByPosition(const Real48& x, const Real48& y) {
  if (x.IsZero() || y.IsZero()) {
    // Every real with exponent 0 is the one value 0, whatever its other
    // bytes: these positions are not in the index, so all are compared,
    // from the highest number down.
    for (std::int16_t k = count_; k >= 1; --k) {
      if (IsAt(entries_[Slot(k)], x, y)) return k;
    }
    return 0;
  }
  if (!position_index_valid_) BuildPositionIndex();
  for (std::size_t slot = HashBytes(PositionKey(x, y)) & kSlotMask;;
       slot = (slot + 1) & kSlotMask) {
    const std::int16_t k = by_position_[slot];
    if (k == 0) return 0;
    if (IsAt(entries_[Slot(k)], x, y)) return k;
  }
}

std::int16_t PlanetTables::FindByName(std::string_view name) {
  if (!name_index_valid_) BuildNameIndex();
  for (std::size_t slot = HashBytes(name) & kSlotMask;; slot = (slot + 1) & kSlotMask) {
    const std::int16_t k = by_name_[slot];
    if (k == 0) return 0;
    if (names_[Slot(k)] == name) return k;
  }
}

}  // namespace orv
