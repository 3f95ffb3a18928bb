// Today's conversions as the converter computed them before it had
// ExtendedReal: in the hardware's long double of the x87 extended format,
// each operation rounded by the processor. Kept only as the reference that
// the differential test holds ExtendedReal and the conversions against; the
// program never uses it. It exists only where long double is that format
// (x86 with g++ or clang); elsewhere ORV_X87_REFERENCE is 0.
#pragma once

#include <cfloat>
#include <string>
#include <string_view>

#include "numbers/real48.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define ORV_X87_REFERENCE 1
#else
#define ORV_X87_REFERENCE 0
#endif

#if ORV_X87_REFERENCE
namespace orv::x87 {

// The exact value of a stored real.
long double RealValue(const Real48& r);
// Stores by the rule of the six-byte format. Throws RealOverflow.
Real48 StoreReal(long double value);
// ToReal and RealText as they were: a short path for report texts beside
// the exact big-integer one, each.
Real48 ToReal(std::string_view s);
std::string RealText(const Real48& r, int width, int decimals);

}  // namespace orv::x87
#endif
