// What more than one step reads of the source report's layout: the status
// table, the line of dashes around the text map, and the two ways of taking
// a table's rows.
//
// A table ends at its first empty line (a line of blanks is a row), and a
// line read past the end of the report is empty, so both row loops also end
// at the end of the report.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "core/run.h"

namespace orv {

// The line of 80 dashes above and below the text map; the target report's
// map window is framed by the same line.
inline constexpr std::string_view kDashLine =
    "--------------------------------------------------------------------------------";

// Reads on to the Status of Players title and its column-letter line, which
// is left in `line`. False when either is missing; the report is then
// rewound, as after every failed search.
bool FindStatusTable(SourceReport& report, Text& line);

// Copies the lines after the current one, from where they stand, up to and
// including the first empty line.
void CopyRows(Run& run);

// Converts the rows under the column-letter line read last: the next line is
// the first row whatever it holds, and the first empty line after it ends
// the table without being handed on. Each row goes, where it stands in the
// report, to `convert_row`, and what that returns is written as its line; one
// empty line closes the table. A converter that takes WordViews as well gets
// the row's words with it, not copied; a converter that returns nothing has
// written the row's line itself. `words_read` words of a row are split, for
// a converter that reads no further.
// Example: ConvertRows(run, [](std::string_view row) { return ...; }).
template <typename ConvertRow>
void ConvertRows(Run& run, ConvertRow convert_row, std::size_t words_read = kMaxWords) {
  constexpr bool kTakesWords = std::is_invocable_v<ConvertRow&, std::string_view, const WordViews&>;
  WordViews words;
  std::string_view row = run.Source.NextLine();
  do {
    if constexpr (kTakesWords) {
      SplitWords(row, words, words_read);
      if constexpr (std::is_void_v<
                        std::invoke_result_t<ConvertRow&, std::string_view, const WordViews&>>) {
        convert_row(row, words);
      } else {
        WriteLine(run, convert_row(row, words));
      }
    } else if constexpr (std::is_void_v<std::invoke_result_t<ConvertRow&, std::string_view>>) {
      convert_row(row);
    } else {
      WriteLine(run, convert_row(row));
    }
    row = run.Source.NextLine();
  } while (!row.empty());
  WriteLine(run, "");
}

}  // namespace orv
