// Unidentified groups: rewinds the source report, finds the first line of 80
// dashes and reads the 40 map rows under it; every dash in them is a group,
// listed by its position on the playing field. This is the report's last
// section, so nothing follows its last line.
#include <iterator>
#include <string>
#include <string_view>

#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

constexpr int kMapRows = 40;     // the text map's rows under its first line of dashes
constexpr int kMapColumns = 80;  // and its columns, as wide as the dashes
constexpr int kTabStops[] = {1, 9, 17, 25, 33, 41, 49, 57, 65, 73};
constexpr int kTabStopCount = static_cast<int>(std::size(kTabStops));

// The column of the character after `c` at column `column`. A TAB goes to the
// stop after the last stop not above the column; from column 65 on (the
// stop before the last) that is always 73, so a TAB far to the right moves
// back to 73.
int NextColumn(int column, char c) {
  if (c != '\t') return column + 1;
  int t = 0;
  while (t + 1 < kTabStopCount - 1 && kTabStops[t + 1] <= column) ++t;
  return kTabStops[t + 1];
}

// The group's position, each coordinate stored once as a six-byte real.
std::string PositionText(int source_size, int column, int row) {
  const ExtendedReal size(source_size);
  const ExtendedReal one_point_eight = ExtendedReal(18) / ExtendedReal(10);  // rounded once
  const ExtendedReal half = ExtendedReal(1) / ExtendedReal(2);
  Real48 x =
      StoreReal((size / ExtendedReal(kMapColumns)) * (ExtendedReal(column + 1) - one_point_eight));
  Real48 y = StoreReal((size / ExtendedReal(kMapRows)) * (ExtendedReal(row) - half));
  return RealText(x, 1, 2) + " " + RealText(y, 1, 2);
}

}  // namespace

void ConvertUnidentifiedGroups(Run& run) {
  if (!FindLineAt(run.Source, kDashLine, 1, SearchFrom::kCurrentLine)) Fail(100);
  bool heading_written = false;
  for (int row = 1; row <= kMapRows; ++row) {
    int column = 1;
    for (char c : run.Source.NextLine()) {
      if (c == '-') {
        if (!heading_written) {
          WriteLine(run, "\t\tUnidentified Groups");
          WriteLine(run, "");
          WriteLine(run, "   X   Y");
          heading_written = true;
        }
        WriteLine(run, PositionText(run.SourceSize, column, row));
      }
      column = NextColumn(column, c);
    }
  }
}

}  // namespace orv
