// A six-byte real as test failures show it: its bytes in file order, in
// hexadecimal. Example: Hex(1) -> "81 00 00 00 00 00".
#pragma once

#include <cstdint>
#include <string>

#include "numbers/real48.h"

namespace orv {

inline std::string Hex(const Real48& r) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : r.Bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace orv
