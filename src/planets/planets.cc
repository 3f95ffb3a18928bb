// The map: built from a report's planet lists or loaded from the map file,
// and the two ways of finding a planet in it.
#include "planets/planets.h"

#include <algorithm>
#include <cstddef>

namespace orv {

namespace {

constexpr int kKeyEscape = 27;

// Reads the planet lists from the current line to the end of the report and
// hands every row to `on_row`, with `first` set for the line right after a
// column-letter line. The row is in CurrentLine, split into Words.
template <typename OnRow>
void ScanPlanetLists(Run& run, OnRow on_row) {
  SourceReport& source = run.Source;
  for (;;) {
    source.ReadLine(run.CurrentLine);
    if (source.AtEnd()) return;
    // Only a title needs its words split.
    if (WordAt(run.CurrentLine, 2) != "Planets") continue;

    for (;;) {  // the column-letter line; the lines before it are passed over
      source.ReadLine(run.CurrentLine);
      if (source.AtEnd()) return;
      if (BlankFreeStartsWith(run.CurrentLine, "NXY")) break;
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
      fields[f]->bytes[static_cast<std::size_t>(b)] =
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
  ScanPlanetLists(run, [&](bool) {
    const std::int16_t k = FindPlanetByPosition(run, ToReal(run.Words[2]), ToReal(run.Words[3]));
    planets.PlanetNames[static_cast<std::size_t>(k)].Assign(run.Words[1]);
  });
}

std::string EncodeMap(const PlanetTables& planets) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(planets.PlanetCount) * kMapRecordSize);
  for (int k = 1; k <= planets.PlanetCount; ++k) {
    const MapEntry& e = planets.PlanetMap[static_cast<std::size_t>(k)];
    for (const Real48* r : {&e.X, &e.Y, &e.Size, &e.Resources}) {
      for (std::uint8_t b : r->bytes) bytes.push_back(static_cast<char>(b));
    }
  }
  return bytes;
}

std::int16_t FindPlanetByPosition(Run& run, const Real48& x, const Real48& y) {
  PlanetTables& planets = run.Planets;
  // From the highest number down: the first match is the one that counts.
  for (std::int16_t k = planets.PlanetCount; k >= 1; --k) {
    const MapEntry& e = planets.PlanetMap[static_cast<std::size_t>(k)];
    if (e.X == x && e.Y == y) {
      planets.PlanetSeen[static_cast<std::size_t>(k)] = true;
      return k;
    }
  }
  Fail(201);
}

std::int16_t FindPlanetByName(Run& run, std::string_view name) {
  const PlanetTables& planets = run.Planets;
  for (std::int16_t k = planets.PlanetCount; k >= 1; --k) {
    if (planets.PlanetNames[static_cast<std::size_t>(k)] == name) return k;
  }
  Fail(41);
}

}  // namespace orv
