// Text taken from a report, made safe to show in a console line.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The text with every byte below 32 and the byte 127 written as \xNN (two
// upper-case hexadecimal digits), so that no control character reaches the
// terminal; bytes of 128 and more stay, being letters in the reports' code
// pages. Example: "a\x1B]0;t\x07" -> "a\\x1B]0;t\\x07".
std::string EscapeControls(std::string_view text);

}  // namespace orv
