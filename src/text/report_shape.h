// Whether bytes hold a turn report, told by the lines a run searches first.
//
// The bytes are read line by line as SourceReport reads them (line_rule.h).
// The header line is the first line before the last that IsHeaderLine
// takes (report.h), as the run finds it; the report's status title is a
// later line, not the last, whose blank-free form begins "StatusofPlayers",
// as the header step finds it.
#pragma once

#include <string_view>

#include "text/line_ends.h"

namespace orv {

enum class ReportShape {
  kNoHeader,         // no header line: a run ends with "header not found"
  kHeaderOnly,       // a header line, and no status title after it
  kHeaderAndStatus,  // a header line and, after it, the status title
};

// What the bytes hold. One pass over them at most; a report whose header
// stands on its first line is read up to its status title.
ReportShape FindReportShape(std::string_view bytes);

// The texts of a converted report's first two lines, as the header step
// writes them: "\t", the race, kConvertedTitle, the game, " Turn " and the
// turn; then kConvertedSecondLine and the rest of that line.
inline constexpr std::string_view kConvertedTitle = " Report for Orvane KVAR ";
inline constexpr std::string_view kConvertedSecondLine = "\t\tOrvane KVAR version ";

// True when a report's first two lines are those a conversion writes: a
// converted report, given again as a source, which holds no header line.
// Example: ("\tHumans Report for Orvane KVAR Alpha Turn 1 Dez comz adnaznachna",
//           "\t\tOrvane KVAR version 3.xx convertion by ...") -> true.
bool IsConvertedReportStart(std::string_view first_line, std::string_view second_line);
// The same look at the first two lines of `bytes`, read as line_rule.h says.
bool IsConvertedReport(std::string_view bytes);

// What the bytes hold once their line ends are mended in the form given
// (line_ends.h), told without mending them.
// Example: ("Orvane game Alpha turn 1 Report for Humans\nStatus of Players\nx",
// kEveryLineEnd) -> kHeaderAndStatus.
ReportShape FindReportShape(std::string_view bytes, LineEndForm form);

}  // namespace orv
