// A turn report found inside a mail message saved whole (an .eml file).
//
// The message is read as an Internet mail message with MIME parts. Its
// lines end at LF, CR LF or a lone CR. A first line beginning "From " (the
// mark of a mailbox file) is passed over. Header fields run up to the first
// empty line, or up to a line that is neither a field (a name of printable
// characters other than blank and ":", then ":") nor a folded line (one
// beginning with a blank or TAB): that line begins the body. Folded lines
// are joined to their field. Field names, and values other than the
// boundary, are compared without case and without the blanks and TABs
// around them.
//
// A multipart/* body is split at its boundary lines ("--" and the boundary,
// "--" after it on the closing one, then blanks or TABs at most); the line
// end before a boundary line belongs to it; a last part without a closing
// boundary ends at the end of the body, less its last line end; a body with
// no boundary line is one leaf part. A message/rfc822 part is read as a
// message in its turn (decoded first, should it be quoted-printable or
// base64). Parts nested deeper than kMaxMailDepth are leaves. Each leaf is
// decoded by its Content-Transfer-Encoding: quoted-printable, base64, or any
// other (7bit, 8bit, binary, none) as it stands.
//
// However deep the nesting, a message costs one decoded copy of it at most
// (and the report given, which takes that copy's place where it can): each
// part is decoded where it stands in the copy, which decoding never makes
// longer, and the copy has room for the CRs a report's line ends may add.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/line_ends.h"

namespace orv {

// Messages and multiparts nested deeper than this are read as leaf parts.
inline constexpr int kMaxMailDepth = 32;

// True when the first line begins "From " or a field name of letters,
// digits and "-" followed by ":". Looks at the first word only.
// Example: "Subject: turn 5" -> true; "Orvane game Alpha ..." -> false.
bool LooksLikeMail(std::string_view bytes);

// "=XX" (hexadecimal, either case) is that byte; "=" before a line end or
// at the very end is a soft break and goes with the line end; any other "="
// stays. Example: "a=3D=\r\nb=" -> "a=b".
std::string DecodeQuotedPrintable(std::string_view text);

// Base64: characters outside the alphabet are passed over, as is a "="
// before a group holds two characters; decoding ends at the "=" that
// completes a group of four; a last group of one character gives nothing.
// Example: "SGk=\r\nignored" -> "Hi"; "SGk" -> "Hi"; "SGkh\nS" -> "Hi!".
std::string DecodeBase64(std::string_view text);

// The report a message holds: the bytes to read, or only the sign that the
// part holding it is in UTF-16 (which no run reads).
struct MailReport {
  bool Utf16 = false;
  std::string Bytes;  // none when Utf16
};

// The report the message holds: the first leaf part, in document order,
// whose text (below) holds a header line and the status title after it
// (report_shape.h); failing that, the first leaf holding a header line.
// Its text is given; nothing when no leaf holds a header line. Failing
// both, a leaf in UTF-16 whose first 64 KiB, each character below 256 read
// as that byte, hold a header line: the report is that part, in UTF-16.
//
// A leaf's text is its decoded bytes less a UTF-8 mark, then:
// - a text/plain part whose Content-Type has format=flowed (name and value
//   in any case) is unflowed (UnflowText);
// - a part not sent base64 has CR LF for every line end (LF, CR LF or a
//   lone CR), unless every LF in it follows two CRs: then, as a base64
//   part always is, it is read back as a file is (line_ends.h). Which of
//   these its line ends are is told before unflowing.
// Example: a message whose base64 attachment is a report -> the report.
std::optional<MailReport> FindReportInMail(std::string_view message);

// As FindReportInMail, of a message taken from a mailbox: no "From " line
// stands before its header, so its first line is read as any other. When
// `owner` is not null it holds `message`, which the search may then decode
// in place, and it may be left empty: its buffer becomes the report's.
std::optional<MailReport> FindReportInMailboxMessage(std::string_view message, std::string* owner);

// Unflows text sent format=flowed (RFC 3676) in place: `text` is the `size`
// bytes at `begin` of `buffer`; returns the size they have now. Lines end
// as `ends` reads them (line_ends.h), and each keeps its own line end. A
// line beginning ">" stays as it stands and ends any run-on: the flowed line
// before it keeps its blank and its line end. Of any other line one leading
// blank goes; then, when it ends in a blank and is not "-- ", its line end
// goes (it runs on into the next line), and with `del_sp` that blank too.
// Example: ("a \r\n b\r\n", del_sp false) -> "a b\r\n"; del_sp true -> "ab\r\n".
std::size_t UnflowText(std::string& buffer, std::size_t begin, std::size_t size, bool del_sp,
                       LineEndForm ends);

}  // namespace orv
