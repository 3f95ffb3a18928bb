// Reports in tests are written with "\n"; the source layout ends lines with CR LF.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// `text` with every LF made CR LF. Example: WithCrLf("a\nb\n") -> "a\r\nb\r\n".
inline std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace orv
