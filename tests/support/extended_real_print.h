// Test failures show an ExtendedReal as its fields: sign, biased exponent
// and significand in hexadecimal, as in "-1 0x3FFF 0x8000000000000000".
#pragma once

#include <cstdio>
#include <ostream>

#include "numbers/extended_real.h"

namespace orv {

inline void PrintTo(const ExtendedReal& x, std::ostream* os) {
  char text[48];
  std::snprintf(text, sizeof text, "%s1 0x%04X 0x%016llX", x.SignBit() ? "-" : "+",
                static_cast<unsigned>(x.BiasedExponent()),
                static_cast<unsigned long long>(x.Significand()));
  *os << text;
}

}  // namespace orv
