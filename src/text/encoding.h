// The two marks of a report's encoding that are read before its text: a
// UTF-8 byte-order mark, passed over, and the signs of UTF-16, which no
// report is in.
#pragma once

#include <string_view>

namespace orv {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The bytes without a UTF-8 mark at their very start.
// Example: "\xEF\xBB\xBFOrvane" -> "Orvane".
inline std::string_view WithoutUtf8Mark(std::string_view bytes) {
  return bytes.starts_with(kUtf8Mark) ? bytes.substr(kUtf8Mark.size()) : bytes;
}

// True when the bytes start FF FE or FE FF, or their first four are
// X 00 Y 00 or 00 X 00 Y with X and Y not 0: text in UTF-16.
// Example: "O\0r\0" -> true; "Orva" -> false.
inline bool IsUtf16(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  if (bytes.size() < 4) return false;
  const bool zero[4] = {bytes[0] == '\0', bytes[1] == '\0', bytes[2] == '\0', bytes[3] == '\0'};
  return (!zero[0] && zero[1] && !zero[2] && zero[3]) ||
         (zero[0] && !zero[1] && zero[2] && !zero[3]);
}

}  // namespace orv
