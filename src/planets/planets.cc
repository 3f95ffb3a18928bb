// The map: built from a report's planet lists or loaded from the map file's
// bytes, and the two ways of finding a planet in it.
#include "planets/planets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/run.h"
#include "text/console_text.h"

namespace orv {

namespace {

// The words of a planet-list row that the map reads: name, X and Y.
constexpr std::size_t kRowWordsRead = 3;

// Reads the planet lists from the current line to the end of the report and
// hands every row to `on_row` with its words. The lines between the rows are
// only tested where they stand.
template <typename OnRow>
void ScanPlanetLists(SourceReport& source, OnRow on_row) {
  for (;;) {
    // Only a line that holds "Planets" can be a title: one search of the
    // bytes passes over the others, and the title's word 2 decides.
    source.MoveTo(source.NextLineHolding("Planets"));
    const std::string_view title = source.NextLine();
    if (source.AtEnd()) return;
    if (WordAt(title, 2) != "Planets") continue;

    for (;;) {  // the column-letter line; the lines before it are passed over
      const std::string_view letters = source.NextLine();
      if (source.AtEnd()) return;
      if (BlankFreeStartsWith(letters, "NXY")) break;
    }
    ForEachRow(source, on_row, kRowWordsRead);
    if (source.AtEnd()) return;
  }
}

MapEntry DecodeRecord(std::string_view bytes) {
  MapEntry entry;
  Real48* fields[] = {&entry.X, &entry.Y, &entry.Size, &entry.Resources};
  for (int f = 0; f < 4; ++f) {
    for (int b = 0; b < kReal48Size; ++b) {
      fields[f]->Bytes[static_cast<std::size_t>(b)] =
          static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(f * kReal48Size + b)]);
    }
  }
  return entry;
}

}  // namespace

void BuildPlanetTables(SourceReport& source, bool turn_zero, PlanetTables& planets) {
  planets.Clear();
  ScanPlanetLists(source, [&](std::string_view row, const WordViews& w) {
    std::int16_t k = 0;
    if (turn_zero) {
      // A turn-0 row is numbered by its first word. The empty line under the
      // column letters of a list without rows is no planet.
      if (row.empty()) return;
      const std::int32_t number = ToInt(w[1]);
      if (number < 1 || number > kMaxPlanets) {
        FailWith(kStatusDataErr, "Planet number out of range 1..1000: " + EscapeControls(w[1]));
      }
      k = static_cast<std::int16_t>(number);
      planets.SetCount(std::max(planets.Count(), k));
    } else {
      if (planets.Count() >= kMaxPlanets) FailWith(kStatusDataErr, std::string(kTooManyPlanets));
      k = static_cast<std::int16_t>(planets.Count() + 1);
      planets.SetCount(k);
    }
    planets.SetPlanet(k, w[1], MapEntry{ToReal(w[2]), ToReal(w[3]), {}, {}});
  });
  source.Rewind();
}

void LoadPlanetTables(SourceReport& source, std::string_view map_bytes, PlanetTables& planets) {
  const std::size_t records = map_bytes.size() / kMapRecordSize;
  if (records > static_cast<std::size_t>(kMaxPlanets)) {
    FailWith(kStatusDataErr, std::string(kTooManyPlanets));
  }
  planets.SetCount(static_cast<std::int16_t>(records));
  for (std::size_t k = 1; k <= records; ++k) {
    planets.SetPlanet(static_cast<std::int16_t>(k), {},
                      DecodeRecord(map_bytes.substr((k - 1) * kMapRecordSize, kMapRecordSize)));
  }
  planets.MarkSaved();
  ScanPlanetLists(source, [&](std::string_view, const WordViews& w) {
    planets.SetName(FindPlanetByPosition(planets, ToReal(w[2]), ToReal(w[3])), w[1]);
  });
}

std::string EncodeMap(const PlanetTables& planets) {
  std::string bytes(static_cast<std::size_t>(planets.Count()) * kMapRecordSize, '\0');
  char* out = bytes.data();
  for (std::int16_t k = 1; k <= planets.Count(); ++k) {
    const MapEntry& e = planets.Entry(k);
    for (const Real48* r : {&e.X, &e.Y, &e.Size, &e.Resources}) {
      std::memcpy(out, r->Bytes.data(), kReal48Size);
      out += kReal48Size;
    }
  }
  return bytes;
}

std::int16_t FindPlanetByPosition(PlanetTables& planets, const Real48& x, const Real48& y) {
  const std::int16_t found = planets.FindByPosition(x, y);
  if (found == 0) Fail(201);
  planets.MarkSeen(found);
  return found;
}

std::int16_t FindPlanetByName(PlanetTables& planets, std::string_view name) {
  const std::int16_t found = planets.FindByName(name);
  if (found == 0) Fail(41);
  return found;
}

}  // namespace orv
