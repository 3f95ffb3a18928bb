// The source report as a player may hold it, made ready to be read.
//
// Before anything else the bytes are looked at for the forms that a report
// takes on its way to the player: text in UTF-16, which is refused; a UTF-8
// byte-order mark, passed over; a mail message saved whole, from which the
// report is taken (mail_message.h); line ends changed on the way, read back
// (line_ends.h). A report in none of these forms is read as it stands, and
// costs a look at its first line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/report.h"

namespace orv {

enum class SourceForm {
  kText,      // read as text: the bytes, or what the mark and line ends leave
  kMailPart,  // a part of a mail message
  kUtf16,     // in UTF-16: not read
};

struct PreparedSource {
  SourceForm Form = SourceForm::kText;
  // The bytes to read in place of the source, when they differ from it.
  std::optional<std::string> Bytes;
};

// The source's form and, when they differ from it, the bytes to read.
// Example: "Orvane ...\r\n" -> kText, no bytes; "Orvane ...\n" -> kText,
// "Orvane ...\r\n"; "\xFF\xFE..." -> kUtf16, no bytes.
PreparedSource PrepareSource(std::string_view source);

// True when the bytes (say the first 64 MiB of a file) hold a report that
// a run would read: once prepared, they hold a header line; so too when
// they are in UTF-16, since a player's report is all they can be then.
// Example: a CR LF, LF or mail-saved report -> true; a converted report -> false.
bool IsSourceReport(std::string_view bytes);

// The header of the source as a run reads it, once prepared (line ends
// mended, the report part of a mail message): none when it is in UTF-16 or
// holds no header line before its last line.
// Example: a mail message with turn1.rep as base64 -> {"Alpha", "Humans", 1}.
std::optional<ReportHeader> ReadReportHeader(std::string_view source);

}  // namespace orv
