// Planet lists: reads on from where the incoming groups step left the source
// report and converts every list whose title ends in "Planets", putting each
// planet's number in front of its row and keeping the map entries' Size and
// Resources up to date. The last, failed title search rewinds the report.
#include <string>
#include <string_view>

#include "planets/planets.h"
#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

enum class ListKind { kUninhabited, kUnidentified, kRace };

constexpr std::string_view kUninhabitedColumns = "  #  X   Y     N\t\t     S\t   R  $  M";
constexpr std::string_view kFullColumns = "  #  X   Y     N\t\t     S\t P   I   R  P   $  M  C  L";

ListKind KindOf(std::string_view title_word) {
  if (title_word == "Uninhabited") return ListKind::kUninhabited;
  if (title_word == "Unidentified") return ListKind::kUnidentified;
  return ListKind::kRace;
}

void WriteHeading(Run& run, ListKind kind, std::string_view word1, std::string_view word2) {
  std::string title = "\t\t";
  switch (kind) {
    case ListKind::kUninhabited:
      title += word1;
      title += ' ';
      title += word2;
      break;
    case ListKind::kUnidentified:
      title += "Unidentyfied Planets";
      break;
    case ListKind::kRace:
      title += word1;
      title += " Planets";
      break;
  }
  WriteLine(run, title);
  WriteLine(run, "");
  WriteLine(run, kind == ListKind::kUninhabited ? kUninhabitedColumns : kFullColumns);
}

// The larger of the value read and the value stored; a larger value read is
// stored. An uninhabited list never lowers a stored value.
Real48 KeepLarger(Real48& stored, const Real48& read, bool may_store) {
  if (RealValue(read) > RealValue(stored)) {
    if (may_store) stored = read;
    return read;
  }
  return stored;
}

// The row of planet `number` in the target's columns, cut at 255 characters;
// brings the planet's map entry up to date unless `may_store` is false.
Text PlanetRow(ListKind kind, const WordViews& w, std::int16_t number, MapEntry& entry,
               bool may_store) {
  Text line(IntText(number));
  line.Append("  ");
  line.Append(w[2]);
  line.Append(" ");
  line.Append(w[3]);
  switch (kind) {
    case ListKind::kUninhabited: {
      Real48 size = KeepLarger(entry.Size, ToReal(w[4]), may_store);
      Real48 resources = KeepLarger(entry.Resources, ToReal(w[5]), may_store);
      line.Append("  ");
      line.Append(w[1]);
      line.Append("  ");
      line.Append(RealText(size, 1, 2));
      line.Append("  ");
      line.Append(RealText(resources, 1, 2));
      line.Append(" 0 0");
      break;
    }
    case ListKind::kUnidentified:
      line.Append(" ");
      line.Append(w[1]);
      line.Append(" ");
      line.Append(RealText(entry.Size, 1, 2));
      line.Append(" 0 0 ");
      line.Append(RealText(entry.Resources, 1, 2));
      line.Append(" 0 0 0 0 0 0");
      break;
    case ListKind::kRace: {
      Real48 size = ToReal(w[4]);
      Real48 resources = ToReal(w[7]);
      ExtendedReal p = RealValue(ToReal(w[5]));
      ExtendedReal i = RealValue(ToReal(w[6]));
      Real48 l_value = StoreReal(i + (p - i) / ExtendedReal(4));
      if (may_store) {
        entry.Size = size;
        entry.Resources = resources;
      }
      line.Append(" ");
      line.Append(w[1]);
      line.Append(" ");
      line.Append(RealText(size, 1, 2));
      for (std::size_t k : {5, 6}) {
        line.Append(" ");
        line.Append(w[k]);
      }
      line.Append(" ");
      line.Append(RealText(resources, 1, 2));
      for (std::size_t k : {8, 9, 10, 11}) {
        line.Append(" ");
        line.Append(w[k]);
      }
      line.Append(" ");
      line.Append(RealText(l_value, 1, 2));
      break;
    }
  }
  return line;
}

}  // namespace

void ConvertPlanetLists(Run& run) {
  PlanetTables& planets = run.Planets;
  while (const FoundLine title = FindLineEnd(run.Source, "Planets", SearchFrom::kCurrentLine)) {
    WordViews words;
    SplitWords(*title, words, 2);
    const ListKind kind = KindOf(words[1]);
    if (!FindNextSection(run.Source, "NXY")) Fail(107);
    WriteHeading(run, kind, words[1], words[2]);
    ConvertRows(run, [&](std::string_view row, const WordViews& w) {
      const std::int16_t number = FindPlanetByPosition(planets, ToReal(w[2]), ToReal(w[3]));
      // Only the first row can be empty (a list without rows): it is written
      // as a row of its kind, but it changes no stored value.
      const bool may_store = !row.empty();
      MapEntry entry = planets.Entry(number);
      Text line = PlanetRow(kind, w, number, entry, may_store);
      if (may_store) planets.SetSizeAndResources(number, entry.Size, entry.Resources);
      return line;
    });
  }
}

}  // namespace orv
