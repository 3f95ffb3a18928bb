/*
 * Tells a turn report by its lines. Both FindReportShape forms run one search, ShapeOfLines, and
 * differ only in the reader that feeds it; the check for a converted report stands apart and looks
 * at two lines only.
 */
#include "text/report_shape.h"

#include <cstddef>

#include "text/line_rule.h"
#include "text/report.h"
#include "text/text.h"

namespace orv {

namespace {

template <typename Reader>
ReportShape ShapeOfLines(Reader& reader) {
  std::string_view line;
  for (;;) {
    // AtEnd is asked after Next, so the last line is dropped untested: a header line standing
    // there still gives kNoHeader.
    if (!reader.Next(line) || reader.AtEnd()) return ReportShape::kNoHeader;
    if (IsHeaderLine(line)) break;
  }
  // Goes on from the line after the header, with the same reader.
  while (reader.Next(line) && !reader.AtEnd()) {
    if (BlankFreeStartsWith(line, "StatusofPlayers")) return ReportShape::kHeaderAndStatus;
  }
  return ReportShape::kHeaderOnly;
}

}  // namespace

ReportShape FindReportShape(std::string_view bytes) {
  LineReader reader(bytes);
  return ShapeOfLines(reader);
}

ReportShape FindReportShape(std::string_view bytes, LineEndForm form) {
  if (form == LineEndForm::kAsItStands) return FindReportShape(bytes);
  MendedLineReader reader(bytes, form);
  return ShapeOfLines(reader);
}

bool IsConvertedReportStart(std::string_view first_line, std::string_view second_line) {
  // The race is one word: no blank stands between the tab and the title.
  if (!first_line.starts_with('\t')) return false;
  const std::size_t title = first_line.find(kConvertedTitle);
  // The title begins with a blank, so a place below 2 leaves no race after the tab; "\tHumans
  // Report for..." gives 7, and the race is the 6 characters from 1.
  if (title == std::string_view::npos || title < 2) return false;
  if (first_line.substr(1, title - 1).find_first_of(" \t") != std::string_view::npos) return false;
  return second_line.starts_with(kConvertedSecondLine);
}

bool IsConvertedReport(std::string_view bytes) {
  LineReader reader(bytes);
  std::string_view first, second;
  return reader.Next(first) && reader.Next(second) && IsConvertedReportStart(first, second);
}

}  // namespace orv
