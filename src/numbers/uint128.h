// Products and quotients of 64-bit words that need 128 bits, for the exact
// reals and the big integer.
//
// Where the compiler has `unsigned __int128` (g++ and clang on 64-bit
// targets) that type does the work; elsewhere (Visual C++, or any build with
// ORV_PORTABLE_MUL128 defined) the portable path below computes the same
// results from 32-bit halves. Both paths are always compiled, so that a test
// can hold one against the other.
//
// Example: MulWide(1 << 63, 4) -> {Hi 2, Lo 0}.
#pragma once

#include <bit>
#include <cstdint>

namespace orv {

// The portable path works in 32-bit halves of the 64-bit words.
inline constexpr int kWordBits = 64;
inline constexpr int kHalfBits = kWordBits / 2;
inline constexpr std::uint64_t kHalfMask = 0xFFFFFFFFu;

// A 128-bit unsigned integer as two words.
struct Uint128 {
  std::uint64_t Hi = 0;
  std::uint64_t Lo = 0;
};

// The quotient and remainder of a 128-by-64-bit division.
struct QuotientRemainder {
  std::uint64_t Quotient = 0;
  std::uint64_t Remainder = 0;
};

// a * b from four 32-bit partial products.
constexpr Uint128 PortableMulWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_lo = a & kHalfMask, a_hi = a >> kHalfBits;
  const std::uint64_t b_lo = b & kHalfMask, b_hi = b >> kHalfBits;
  const std::uint64_t ll = a_lo * b_lo;
  const std::uint64_t lh = a_lo * b_hi;
  const std::uint64_t hl = a_hi * b_lo;
  const std::uint64_t hh = a_hi * b_hi;
  // The middle column: the high half of ll and the low halves of lh and hl.
  const std::uint64_t mid = (ll >> kHalfBits) + (lh & kHalfMask) + (hl & kHalfMask);
  return {hh + (lh >> kHalfBits) + (hl >> kHalfBits) + (mid >> kHalfBits),
          (mid << kHalfBits) | (ll & kHalfMask)};
}

// (hi * 2^64 + lo) / d with hi < d, so that the quotient fits in 64 bits:
// long division in base 2^32 with a normalised divisor (two quotient digits,
// each estimated from the top and corrected at most twice).
constexpr QuotientRemainder PortableDivWide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << kHalfBits;
  const int s = std::countl_zero(d);
  d <<= s;
  if (s != 0) {
    hi = (hi << s) | (lo >> (kWordBits - s));
    lo <<= s;
  }
  const std::uint64_t d1 = d >> kHalfBits, d0 = d & kHalfMask;
  const std::uint64_t l1 = lo >> kHalfBits, l0 = lo & kHalfMask;

  std::uint64_t q1 = hi / d1;
  std::uint64_t r = hi - q1 * d1;
  while (q1 >= kBase || q1 * d0 > ((r << kHalfBits) | l1)) {
    --q1;
    r += d1;
    if (r >= kBase) break;
  }
  const std::uint64_t mid = (hi << kHalfBits) + l1 - q1 * d;  // below d

  std::uint64_t q0 = mid / d1;
  r = mid - q0 * d1;
  while (q0 >= kBase || q0 * d0 > ((r << kHalfBits) | l0)) {
    --q0;
    r += d1;
    if (r >= kBase) break;
  }
  const std::uint64_t rem = (mid << kHalfBits) + l0 - q0 * d;
  return {(q1 << kHalfBits) | q0, rem >> s};
}

#if defined(__SIZEOF_INT128__) && !defined(ORV_PORTABLE_MUL128)
#define ORV_NATIVE_INT128 1
__extension__ typedef unsigned __int128 NativeUint128;

inline constexpr bool kNativeUint128 = true;

constexpr Uint128 MulWide(std::uint64_t a, std::uint64_t b) {
  const NativeUint128 p = static_cast<NativeUint128>(a) * b;
  return {static_cast<std::uint64_t>(p >> kWordBits), static_cast<std::uint64_t>(p)};
}

constexpr QuotientRemainder DivWide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  const NativeUint128 n = (static_cast<NativeUint128>(hi) << kWordBits) | lo;
  return {static_cast<std::uint64_t>(n / d), static_cast<std::uint64_t>(n % d)};
}
#else
inline constexpr bool kNativeUint128 = false;

constexpr Uint128 MulWide(std::uint64_t a, std::uint64_t b) { return PortableMulWide(a, b); }

constexpr QuotientRemainder DivWide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  return PortableDivWide(hi, lo, d);
}
#endif

}  // namespace orv
