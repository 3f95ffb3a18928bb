// The map: built from a report's planet lists or loaded from the map file,
// and the two ways of finding a planet in it.
#include "planets/planets.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

namespace {

constexpr int kKeyEscape = 27;

// Reads the planet lists from the current line to the end of the report and
// hands every row to `on_row`, with `first` set for the line right after a
// column-letter line. The row is in CurrentLine, split into Words; the lines
// between the rows are only tested where they stand.
template <typename OnRow>
void ScanPlanetLists(Run& run, OnRow on_row) {
  SourceReport& source = run.Source;
  for (;;) {
    const std::string_view title = source.NextLine();
    if (source.AtEnd()) return;
    // Only a title needs its words split.
    if (WordAt(title, 2) != "Planets") continue;

    for (;;) {  // the column-letter line; the lines before it are passed over
      const std::string_view letters = source.NextLine();
      if (source.AtEnd()) return;
      if (BlankFreeStartsWith(letters, "NXY")) break;
    }

    source.ReadLine(run.CurrentLine);  // the first row, whatever it holds
    SplitWords(run.CurrentLine, run.Words);
    on_row(true);
    for (;;) {
      source.ReadLine(run.CurrentLine);
      if (run.CurrentLine.empty()) break;
      SplitWords(run.CurrentLine, run.Words);
      on_row(false);
    }
    if (source.AtEnd()) return;
  }
}

void DecodeRecord(std::string_view bytes, MapEntry& entry) {
  Real48* fields[] = {&entry.X, &entry.Y, &entry.Size, &entry.Resources};
  for (int f = 0; f < 4; ++f) {
    for (int b = 0; b < kReal48Size; ++b) {
      fields[f]->Bytes[static_cast<std::size_t>(b)] =
          static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(f * kReal48Size + b)]);
    }
  }
}

void SaveNewMap(Run& run) {
  std::string reason;
  if (!run.Io.ReplaceFile(run.MapFile, run.MapTemp, EncodeMap(run.Planets), reason)) {
    FailWith(kStatusIoErr, "Cannot write map file " + run.MapName + ": " + reason);
  }
}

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

constexpr std::size_t kSlotMask = kPlanetIndexSlots - 1;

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
template <typename Same>
void InsertPlanet(std::array<std::int16_t, kPlanetIndexSlots>& slots, std::size_t hash,
                  std::int16_t k, Same same) {
  for (std::size_t slot = hash & kSlotMask;; slot = (slot + 1) & kSlotMask) {
    if (slots[slot] == 0 || same(slots[slot])) {
      slots[slot] = k;
      return;
    }
  }
}

// Builds both indexes from the tables, unless they are built already.
void IndexPlanets(PlanetTables& planets) {
  PlanetIndex& index = planets.Index;
  if (index.Built) return;
  index.ByPosition.fill(0);
  index.ByName.fill(0);
  for (std::int16_t k = 1; k <= planets.PlanetCount; ++k) {
    const MapEntry& e = planets.PlanetMap[static_cast<std::size_t>(k)];
    if (!e.X.IsZero() && !e.Y.IsZero()) {
      InsertPlanet(index.ByPosition, HashBytes(PositionKey(e.X, e.Y)), k, [&](std::int16_t j) {
        return IsAt(planets.PlanetMap[static_cast<std::size_t>(j)], e.X, e.Y);
      });
    }
    const std::string_view name = planets.PlanetNames[static_cast<std::size_t>(k)].view();
    InsertPlanet(index.ByName, HashBytes(name), k, [&](std::int16_t j) {
      return planets.PlanetNames[static_cast<std::size_t>(j)] == name;
    });
  }
  index.Built = true;
}

}  // namespace

void BuildMap(Run& run) {
  Say(run, "Getting planet positions");
  if (run.TurnNumber != 0) {
    Say(run, "It is recommended to use the 0-turn's report for this.");
    Say(run, "To stop and switch reports now press ESC");
    if (run.Io.ReadKey() == kKeyEscape) Fail(4);
  }
  PlanetTables& planets = run.Planets;
  planets.PlanetCount = 0;
  const bool turn_zero = run.TurnNumber == 0;
  ScanPlanetLists(run, [&](bool first) {
    std::int16_t k = 0;
    if (turn_zero) {
      // A turn-0 row is numbered by its first word. The empty line under the
      // column letters of a list without rows is no planet.
      if (first && run.CurrentLine.empty()) return;
      const std::int32_t number = ToInt(run.Words[1]);
      if (number < 1 || number > kMaxPlanets) {
        FailWith(kStatusDataErr,
                 "Planet number out of range 1..1000: " + std::string(run.Words[1]));
      }
      k = static_cast<std::int16_t>(number);
      planets.PlanetCount = std::max(planets.PlanetCount, k);
    } else {
      if (planets.PlanetCount >= kMaxPlanets) {
        FailWith(kStatusDataErr, "Too many planets (at most 1000)");
      }
      k = ++planets.PlanetCount;
    }
    const auto slot = static_cast<std::size_t>(k);
    planets.PlanetNames[slot].Assign(run.Words[1]);
    planets.PlanetMap[slot] = MapEntry{ToReal(run.Words[2]), ToReal(run.Words[3]), {}, {}};
  });
  planets.Index.Built = false;  // new positions and names
  run.Source.Rewind();
  SaveNewMap(run);
}

void LoadMap(Run& run, std::string_view map_bytes) {
  PlanetTables& planets = run.Planets;
  const std::size_t records = map_bytes.size() / kMapRecordSize;
  if (records > static_cast<std::size_t>(kMaxPlanets)) {
    FailWith(kStatusDataErr, "Too many planets (at most 1000)");
  }
  planets.PlanetCount = static_cast<std::int16_t>(records);
  for (std::size_t k = 1; k <= records; ++k) {
    DecodeRecord(map_bytes.substr((k - 1) * kMapRecordSize, kMapRecordSize), planets.PlanetMap[k]);
  }
  planets.Index.Built = false;  // new positions
  ScanPlanetLists(run, [&](bool) {
    const std::int16_t k = FindPlanetByPosition(run, ToReal(run.Words[2]), ToReal(run.Words[3]));
    planets.PlanetNames[static_cast<std::size_t>(k)].Assign(run.Words[1]);
  });
  planets.Index.Built = false;  // new names
}

std::string EncodeMap(const PlanetTables& planets) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(planets.PlanetCount) * kMapRecordSize);
  for (int k = 1; k <= planets.PlanetCount; ++k) {
    const MapEntry& e = planets.PlanetMap[static_cast<std::size_t>(k)];
    for (const Real48* r : {&e.X, &e.Y, &e.Size, &e.Resources}) {
      for (std::uint8_t b : r->Bytes) bytes.push_back(static_cast<char>(b));
    }
  }
  return bytes;
}

std::int16_t FindPlanetByPosition(Run& run, const Real48& x, const Real48& y) {
  PlanetTables& planets = run.Planets;
  std::int16_t found = 0;
  if (x.IsZero() || y.IsZero()) {
    // Every real with exponent 0 is the one value 0, whatever its other
    // bytes: these positions are not in the index, so all are compared,
    // from the highest number down.
    for (std::int16_t k = planets.PlanetCount; k >= 1 && found == 0; --k) {
      const MapEntry& e = planets.PlanetMap[static_cast<std::size_t>(k)];
      if (IsAt(e, x, y)) found = k;
    }
  } else {
    IndexPlanets(planets);
    for (std::size_t slot = HashBytes(PositionKey(x, y)) & kSlotMask;;
         slot = (slot + 1) & kSlotMask) {
      const std::int16_t k = planets.Index.ByPosition[slot];
      if (k == 0) break;
      if (IsAt(planets.PlanetMap[static_cast<std::size_t>(k)], x, y)) {
        found = k;
        break;
      }
    }
  }
  if (found == 0) Fail(201);
  planets.PlanetSeen[static_cast<std::size_t>(found)] = true;
  return found;
}

std::int16_t FindPlanetByName(Run& run, std::string_view name) {
  PlanetTables& planets = run.Planets;
  IndexPlanets(planets);
  for (std::size_t slot = HashBytes(name) & kSlotMask;; slot = (slot + 1) & kSlotMask) {
    const std::int16_t k = planets.Index.ByName[slot];
    if (k == 0) break;
    if (planets.PlanetNames[static_cast<std::size_t>(k)] == name) return k;
  }
  Fail(41);
}

}  // namespace orv
