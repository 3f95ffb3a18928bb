// What more than one step reads of the source report's layout: the status
// table, the line of dashes around the text map, and the two ways of taking
// a table's rows: copied, or converted row by row.
//
// A table ends at its first empty line (a line of blanks is a row), and a
// line read past the end of the report is empty, so both also end at the end
// of the report.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/run.h"

namespace orv {

// The line of 80 dashes above and below the text map; the target report's
// map window is framed by the same line.
inline constexpr std::string_view kDashLine =
    "--------------------------------------------------------------------------------";

// Reads on to the Status of Players title and its column-letter line, which
// is handed back. None when either is missing; the report is then rewound,
// as after every failed search.
FoundLine FindStatusTable(SourceReport& report);

// Copies the lines after the current one, from where they stand, up to and
// including the first empty line.
void CopyRows(Run& run);

// Converts the rows under the column-letter line read last, as ForEachRow
// hands them on: `convert_row` gets each row and its words and returns the
// row's line, which is written; one empty line closes the table.
// `words_read` words of a row are split, for a converter that reads no
// further. Example: ConvertRows(run, [](std::string_view row, const
// WordViews& w) { return std::string(row) + " " + std::string(w[1]); }).
template <typename ConvertRow>
void ConvertRows(Run& run, ConvertRow convert_row, std::size_t words_read = kMaxWords) {
  ForEachRow(
      run.Source,
      [&](std::string_view row, const WordViews& words) {
        WriteLine(run, convert_row(row, words));
      },
      words_read);
  WriteLine(run, "");
}

// As ConvertRows, for a converter that writes each row's line itself:
// `write_row` gets a LineWriter for the row's line, the row and its words,
// and puts the line's pieces; the line is then ended.
template <typename WriteRow>
void WriteRows(Run& run, WriteRow write_row, std::size_t words_read = kMaxWords) {
  ForEachRow(
      run.Source,
      [&](std::string_view row, const WordViews& words) {
        LineWriter line(run);
        write_row(line, row, words);
        line.End();
      },
      words_read);
  WriteLine(run, "");
}

}  // namespace orv
