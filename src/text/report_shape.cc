#include "text/report_shape.h"

#include "text/line_rule.h"
#include "text/report.h"
#include "text/text.h"

namespace orv {

ReportShape FindReportShape(std::string_view bytes) {
  LineReader reader(bytes);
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

}  // namespace orv
