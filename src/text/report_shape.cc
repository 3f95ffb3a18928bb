#include "text/report_shape.h"

#include "text/line_rule.h"
#include "text/report.h"
#include "text/text.h"

namespace orv {

namespace {

template <typename Reader>
ReportShape ShapeOfLines(Reader& reader) {
  std::string_view line;
  for (;;) {
    if (!reader.Next(line) || reader.AtEnd()) return ReportShape::kNoHeader;
    if (IsHeaderLine(line)) break;
  }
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

}  // namespace orv
