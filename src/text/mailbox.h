// A Unix mailbox: messages one after the other, each after a line that
// begins "From " (RFC 4155), lines in it that begin "From " quoted as
// ">From " (the mboxrd rule).
//
// The mailbox's lines end as a mail message's do: at LF, CR LF or a lone
// CR. An empty line has nothing before its line end. A message begins
// after every line that begins "From " and either starts the bytes or
// follows an empty line; it ends before the empty line that comes before
// the next such line (that line belongs to the separator), and the last one
// at the end of the bytes, less its last line when that is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// True when the bytes are a mailbox: their first line begins "From ".
// Example: "From a@b Fri Dec 25 10:00:00 2026\n..." -> true.
inline bool IsMailbox(std::string_view bytes) { return bytes.starts_with("From "); }

// The messages of a mailbox in order, each without its "From " line and
// without the empty line that ends it.
// Example: "From a\nA\n\nFrom b\nB\n\n" -> "A\n", "B\n".
std::vector<std::string_view> SplitMailbox(std::string_view mailbox);

// True when a line of the message begins with one or more ">", then "From ".
bool HasQuotedFromLine(std::string_view message);

// The message with one ">" taken from every line that begins with one or
// more ">", then "From ", in a string with room for a CR at each of its line
// ends (see mail_message.h: the search for its report works in it).
// Example: ">From Race: hi\n>>From x\n> From y\n" -> "From Race: hi\n>From x\n> From y\n".
std::string UnquoteFromLines(std::string_view message);

}  // namespace orv
