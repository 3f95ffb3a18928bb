#include "text/source_forms.h"

#include "text/encoding.h"
#include "text/line_ends.h"
#include "text/mail_message.h"
#include "text/mailbox.h"
#include "text/report.h"
#include "text/report_shape.h"
#include "text/text.h"

namespace orv {
namespace {

// Calls `found(k, report)` for each message k (from 1) of the mailbox that
// holds a report. Each message is unquoted into a copy of its own only when
// it needs it, and the search for its report may use that copy.
template <typename Found>
void VisitMailboxReports(std::string_view mailbox, Found found) {
  const std::vector<std::string_view> messages = SplitMailbox(mailbox);
  for (std::size_t k = 0; k < messages.size(); ++k) {
    std::optional<MailReport> report;
    if (HasQuotedFromLine(messages[k])) {
      std::string unquoted = UnquoteFromLines(messages[k]);
      report = FindReportInMailboxMessage(unquoted, &unquoted);
    } else {
      report = FindReportInMailboxMessage(messages[k], nullptr);
    }
    if (report) found(k + 1, std::move(*report));
  }
}

SourceForm FormOf(const MailReport& report) {
  return report.Utf16 ? SourceForm::kUtf16 : SourceForm::kMailPart;
}

}  // namespace

std::vector<MailboxReport> FindReportsInMailbox(std::string_view bytes) {
  std::vector<MailboxReport> reports;
  const std::string_view text = WithoutUtf8Mark(bytes);
  if (!IsMailbox(text)) return reports;
  VisitMailboxReports(text, [&](std::size_t k, MailReport report) {
    reports.push_back({k, FormOf(report), std::move(report.Bytes)});
  });
  return reports;
}

PreparedSource PrepareSource(std::string_view source, SourceBytes bytes) {
  if (IsUtf16(source)) return {.Form = SourceForm::kUtf16};
  const std::string_view text = WithoutUtf8Mark(source);
  if (IsMailbox(text)) {
    // Only the first report's bytes are kept: a second one refuses them.
    std::size_t count = 0;
    std::optional<MailReport> first;
    VisitMailboxReports(text, [&](std::size_t, MailReport report) {
      if (++count == 1) first = std::move(report);
      if (count == 2) first.reset();
    });
    if (count >= 2) return {.Form = SourceForm::kMailbox, .Reports = count};
    if (count == 1) {
      if (first->Utf16) return {.Form = SourceForm::kUtf16};
      return {.Form = SourceForm::kMailPart, .Bytes = std::move(first->Bytes)};
    }
  } else if (LooksLikeMail(text)) {
    if (std::optional<MailReport> report = FindReportInMail(text)) {
      if (report->Utf16) return {.Form = SourceForm::kUtf16};
      return {.Form = SourceForm::kMailPart, .Bytes = std::move(report->Bytes)};
    }
  }
  const LineEndForm ends = FindLineEndForm(text);
  const std::size_t mark = source.size() - text.size();
  if (bytes == SourceBytes::kInPlace) {
    return {.Form = SourceForm::kText,
            .Read = {.From = mark, .LineFeedEnds = ends == LineEndForm::kLineFeedsOnly},
            .DoubledReturns = ends == LineEndForm::kDoubledReturns};
  }
  if (ends != LineEndForm::kAsItStands) {
    return {.Form = SourceForm::kText, .Bytes = MendedCopy(text, ends)};
  }
  if (mark != 0) return {.Form = SourceForm::kText, .Bytes = std::string(text)};
  return {.Form = SourceForm::kText};
}

bool IsSourceReport(std::string_view bytes) {
  if (IsUtf16(bytes)) return true;
  const std::string_view text = WithoutUtf8Mark(bytes);
  // A report taken from mail holds a header line; a UTF-16 part or a
  // mailbox of reports holds a player's reports.
  if ((IsMailbox(text) || LooksLikeMail(text)) && PrepareSource(bytes).Form != SourceForm::kText) {
    return true;
  }
  // Any other file is looked at without mending a copy of it: it may be large.
  return FindReportShape(text, FindLineEndForm(text)) != ReportShape::kNoHeader;
}

std::optional<ReportHeader> ReadReportHeader(std::string_view source) {
  PreparedSource prepared = PrepareSource(source);
  if (prepared.Form == SourceForm::kUtf16 || prepared.Form == SourceForm::kMailbox) {
    return std::nullopt;
  }
  return FindReportHeader(prepared.Bytes ? std::string_view(*prepared.Bytes) : source);
}

}  // namespace orv
