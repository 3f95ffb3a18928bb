// The source report as a player may hold it, made ready to be read.
//
// Before anything else the bytes are looked at for the forms that a report
// takes on its way to the player: text in UTF-16, which is refused; a UTF-8
// byte-order mark, passed over; a mailbox (mailbox.h) of which exactly one
// message holds a report, or a mail message saved whole, from which the
// report is taken (mail_message.h); line ends changed on the way, read back
// (line_ends.h). A report in none of these forms is read as it stands, and
// costs a look at its first line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/report.h"

namespace orv {

enum class SourceForm {
  kText,      // read as text: the bytes, or what the mark and line ends leave
  kMailPart,  // a part of a mail message
  kUtf16,     // in UTF-16, or a mail part in UTF-16: not read
  kMailbox,   // a mailbox of two or more reports: not read
};

struct PreparedSource {
  SourceForm Form = SourceForm::kText;
  // The bytes to read in place of the source, when they differ from it.
  std::optional<std::string> Bytes = std::nullopt;
  // kMailbox: how many of its messages hold a report.
  std::size_t Reports = 0;
  // kText without Bytes: how SourceReport::Load reads the source's own
  // bytes (from after a UTF-8 mark; lines that end in LF).
  LoadOptions Read = {};
  // kText without Bytes: the source's bytes from Read.From on have CR CR LF
  // line ends, to be mended where they stand (MendDoubledReturns) before
  // they are loaded.
  bool DoubledReturns = false;
};

// How PrepareSource gives a plain file's report that has a UTF-8 mark or
// line ends changed on the way: as a copy of its bytes in its own form
// (kCopy), or as the way to mend and load the source's bytes where they
// stand (kInPlace), which takes no second copy of a large report.
enum class SourceBytes { kCopy, kInPlace };

// A message of a mailbox that holds a report.
struct MailboxReport {
  std::size_t Message = 0;                  // its place among the mailbox's messages, from 1
  SourceForm Form = SourceForm::kMailPart;  // or kUtf16, the part being in UTF-16
  std::string Bytes;                        // the report as a run reads it; none for kUtf16
};

// The reports of a mailbox (bytes whose first line, after a UTF-8 mark,
// begins "From "), one for each message that holds one, in order; none for
// bytes that are no mailbox. Each message is read without its "From " line
// and the empty line after it, with one ">" taken from every line that
// begins ">From ", ">>From " and so on, then as a mail message whatever its
// first line (one without header fields is all body); it holds a report when
// the mail rule (FindReportInMail) takes one of its parts as the report.
// Example:
//   for (const MailboxReport& r : FindReportsInMailbox(mailbox)) {
//     // r.Message: 2 for "From a\nSubject: chat\n\nhello\n\nFrom b\n\n" followed
//     // by turn1.rep; r.Bytes: turn1.rep's bytes, as PrepareSource gives them.
//   }
std::vector<MailboxReport> FindReportsInMailbox(std::string_view bytes);

// The source's form and, when they differ from it, the bytes to read.
// A mailbox with exactly one report gives it (kMailPart, or kUtf16); one of
// two or more gives kMailbox and their number; one of none is read as a
// plain file is.
// Example: "Orvane ...\r\n" -> kText, no bytes; "Orvane ...\n" -> kText,
// "Orvane ...\r\n" (kInPlace: no bytes, Read.LineFeedEnds); "\xFF\xFE..." ->
// kUtf16, no bytes.
PreparedSource PrepareSource(std::string_view source, SourceBytes bytes = SourceBytes::kCopy);

// True when the bytes (say the first 1 GiB of a file) hold a report that
// a run would read: once prepared, they hold a header line; so too when
// they are in UTF-16, since a player's report is all they can be then, and
// when they are a mailbox of reports.
// Example: a CR LF, LF or mail-saved report -> true; a converted report -> false.
bool IsSourceReport(std::string_view bytes);

// The header of the source as a run reads it, once prepared (line ends
// mended, the report part of a mail message): none when it is in UTF-16, a
// mailbox of several reports, or holds no header line before its last line.
// Example: a mail message with turn1.rep as base64 -> {"Alpha", "Humans", 1}.
std::optional<ReportHeader> ReadReportHeader(std::string_view source);

}  // namespace orv
