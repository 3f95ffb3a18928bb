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
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// The report the message holds: the first leaf part, in document order,
// whose decoded bytes, less a UTF-8 mark and with their line ends read back
// (see line_ends.h), hold a header line and the status title after it
// (report_shape.h); failing that, the first leaf holding a header line. Its
// bytes are given in that form; nothing when no leaf holds a header line.
// Example: a message whose base64 attachment is a report -> the report.
std::optional<std::string> FindReportInMail(std::string_view message);

}  // namespace orv
