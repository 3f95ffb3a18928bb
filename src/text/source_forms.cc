#include "text/source_forms.h"

#include "text/encoding.h"
#include "text/line_ends.h"
#include "text/mail_message.h"
#include "text/report.h"
#include "text/report_shape.h"
#include "text/text.h"

namespace orv {

PreparedSource PrepareSource(std::string_view source) {
  if (IsUtf16(source)) return {SourceForm::kUtf16, std::nullopt};
  const std::string_view text = WithoutUtf8Mark(source);
  if (LooksLikeMail(text)) {
    if (std::optional<std::string> report = FindReportInMail(text)) {
      return {SourceForm::kMailPart, std::move(report)};
    }
  }
  if (std::optional<std::string> mended = MendLineEnds(text)) {
    return {SourceForm::kText, std::move(mended)};
  }
  if (text.size() != source.size()) return {SourceForm::kText, std::string(text)};
  return {SourceForm::kText, std::nullopt};
}

bool IsSourceReport(std::string_view bytes) {
  const PreparedSource prepared = PrepareSource(bytes);
  if (prepared.Form == SourceForm::kUtf16) return true;
  return FindReportShape(prepared.Bytes ? std::string_view(*prepared.Bytes) : bytes) !=
         ReportShape::kNoHeader;
}

std::optional<ReportHeader> ReadReportHeader(std::string_view source) {
  PreparedSource prepared = PrepareSource(source);
  if (prepared.Form == SourceForm::kUtf16) return std::nullopt;
  SourceReport report(prepared.Bytes ? std::move(*prepared.Bytes) : std::string(source));
  const FoundLine line = FindHeaderLine(report);
  if (!line) return std::nullopt;
  return ReadHeaderWords(*line);
}

}  // namespace orv
