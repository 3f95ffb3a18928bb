// The six-byte real in which every real value of a run is held, and in which
// the map file stores its records.
//
// Layout, least significant byte first:
//   byte 0     exponent e, biased by 129; e = 0 is the value 0
//   bytes 1-4  bits 0-31 of the 39-bit fraction f
//   byte 5     bits 0-6: bits 32-38 of f; bit 7: the sign (1 = negative)
// The value is (1 + f / 2^39) * 2^(e - 129). Example: 10 is 84 00 00 00 00 20.
//
// Arithmetic happens in ExtendedReal, whose 64-bit significand rounds to
// nearest with ties to even. Storing a result keeps the 40 leading
// significand bits and adds 1 when the first dropped bit is 1, whatever
// follows; a carry raises the exponent. Too small becomes 0; too large throws
// RealOverflow.
//
// Three files, one job each: real48.cc stores (StoreReal, StoreSignificand,
// RealValue), real48_parse.cc reads a number text (ToReal), real48_format.cc
// writes one (RealText).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "numbers/extended_real.h"

namespace orv {

inline constexpr int kReal48Size = 6;
inline constexpr int kExponentBias = 129;
inline constexpr int kFractionBits = 39;
inline constexpr int kSignificandBits = kFractionBits + 1;  // the leading 1 and the fraction
inline constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
inline constexpr int kExponentByte = 0;
inline constexpr int kMaxExponentByte = 255;
inline constexpr int kSignByte = kReal48Size - 1;  // also the top bits of the fraction
inline constexpr std::uint8_t kSignMask = 0x80;

struct Real48 {
  std::array<std::uint8_t, kReal48Size> Bytes{};

  constexpr bool IsZero() const { return Bytes[kExponentByte] == 0; }
  constexpr bool IsNegative() const { return !IsZero() && (Bytes[kSignByte] & kSignMask) != 0; }

  // The 39 bits of f.
  constexpr std::uint64_t Fraction() const {
    std::uint64_t f = std::uint64_t{Bytes[kSignByte]} & ~std::uint64_t{kSignMask};
    for (int i = kSignByte - 1; i > kExponentByte; --i) {
      f = (f << 8) | Bytes[static_cast<std::size_t>(i)];
    }
    return f;
  }
  // The power of two of the significand's unit: a real other than 0 is
  // (kHiddenBit + Fraction()) * 2^UnitExponent().
  // Example: for 10 (84 00 00 00 00 20), Fraction() is 2^37 and
  // UnitExponent() is -36, so 10 = (2^39 + 2^37) * 2^-36.
  constexpr int UnitExponent() const {
    return Bytes[kExponentByte] - kExponentBias - kFractionBits;
  }
};

// Equality of values: every real with exponent byte 0 is the same 0; two
// others are equal exactly when their six bytes are.
inline bool operator==(const Real48& a, const Real48& b) {
  if (a.IsZero() || b.IsZero()) return a.IsZero() && b.IsZero();
  return a.Bytes == b.Bytes;
}

// Thrown when a value is too large for the six-byte format.
class RealOverflow : public std::runtime_error {
 public:
  RealOverflow() : std::runtime_error("Number too large for a six-byte real") {}
};

// The exact value of a stored real; every ExtendedReal holds it.
// Example: RealValue(84 00 00 00 00 20) == ExtendedReal(10).
ExtendedReal RealValue(const Real48& r);

// Stores a computed value by the rule above. Throws RealOverflow for a value
// too large, an infinity or the NaN.
// Example: StoreReal(ExtendedReal(1) / ExtendedReal(3)) -> 7F AB AA AA AA 2A
// (the first dropped bit is 1, so the lowest byte kept rounds up from AA).
Real48 StoreReal(const ExtendedReal& value);

// The same rule for a value already split into a significand with its top
// bit set and a power of two, value = sig * 2^exp: StoreReal of an
// ExtendedReal comes down to this.
// Example: StoreSignificand(false, 5 << 61, -60) -> 84 00 00 00 00 20 (10).
// Inline, for the short path of ToReal; the throw stays out of line.
[[noreturn]] void ThrowRealOverflow();

inline Real48 StoreSignificand(bool negative, std::uint64_t sig, int exp) {
  constexpr int kDroppedBits = ExtendedReal::kSignificandBits - kSignificandBits;
  std::uint64_t kept = sig >> kDroppedBits;
  if (((sig >> (kDroppedBits - 1)) & 1) != 0) ++kept;  // the first dropped bit decides
  exp += kDroppedBits;
  if (kept == (std::uint64_t{1} << kSignificandBits)) {  // carry out of the significand
    kept >>= 1;
    ++exp;
  }
  // kept * 2^exp = (kept / 2^39) * 2^(exp + 39), so e - 129 = exp + 39.
  const int e = exp + kFractionBits + kExponentBias;
  Real48 r;
  if (e < 1) return r;
  if (e > kMaxExponentByte) ThrowRealOverflow();
  // The six bytes as one number, least significant first: e, f, the sign.
  const std::uint64_t bytes = static_cast<std::uint64_t>(e) | ((kept - kHiddenBit) << 8) |
                              (negative ? std::uint64_t{kSignMask} << (8 * kSignByte) : 0);
  for (int i = 0; i < kReal48Size; ++i) {
    r.Bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes >> (8 * i));
  }
  return r;
}

// Reads a decimal number: leading blanks, an optional sign, digits with an
// optional point (at least one digit or the point), an optional exponent
// "E"/"e" with optional sign and digits within -4998..4998, and nothing after.
// Anything else gives 0. The exact value is rounded to a 64-bit significand,
// ties to even, then stored. Throws RealOverflow for a value like 1e100.
// Example: ToReal("123.45") -> 87 66 66 66 E6 76.
Real48 ToReal(std::string_view s);

// Fixed-point text: the value's 18 leading significant digits (ties to even),
// then rounded half away from zero to `decimals` (at most 18 count), a "-"
// for any negative value, blanks in front up to `width`.
// Example: RealText(ToReal("0.125"), 1, 2) -> "0.13"; -0.001 -> "-0.00".
std::string RealText(const Real48& r, int width, int decimals);

}  // namespace orv
