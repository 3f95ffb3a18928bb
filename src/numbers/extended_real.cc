#include "numbers/extended_real.h"

#include <bit>
#include <utility>

namespace orv {

namespace {

// The value of the smallest subnormal is 2^kSubnormalExponent: a
// significand unit at biased exponent 1 (or 0).
constexpr int kSubnormalExponent = 1 - ExtendedReal::kUnitExponent;
// Exponents far enough out that every result is already 0 or an infinity,
// so that no sum of exponents can overflow an int.
constexpr int kExponentClamp = 1 << 20;

// A finite, non-zero value as significand * 2^exponent with the
// significand's leading bit set (subnormals too).
struct Unpacked {
  bool Negative;
  std::uint64_t Significand;
  int Exponent;
};

Unpacked Unpack(const ExtendedReal& x) {
  const int biased = x.BiasedExponent();
  std::uint64_t sig = x.Significand();
  int exp = (biased == 0 ? 1 : biased) - ExtendedReal::kUnitExponent;
  const int shift = std::countl_zero(sig);
  sig <<= shift;
  exp -= shift;
  return {x.SignBit(), sig, exp};
}

ExtendedReal Zero(bool negative) { return negative ? -ExtendedReal() : ExtendedReal(); }

// v >> n, with every bit shifted out gathered into the lowest bit.
Uint128 ShiftRightSticky(Uint128 v, int n) {
  if (n <= 0) return v;
  if (n >= 128) return {0, (v.Hi | v.Lo) != 0 ? 1u : 0u};
  if (n >= 64) {
    const std::uint64_t lost = (n == 64 ? v.Lo : (v.Lo | (v.Hi << (128 - n))));
    return {0, (n == 64 ? v.Hi : v.Hi >> (n - 64)) | (lost != 0 ? 1u : 0u)};
  }
  const std::uint64_t lost = v.Lo << (64 - n);
  return {v.Hi >> n, (v.Lo >> n) | (v.Hi << (64 - n)) | (lost != 0 ? 1u : 0u)};
}

}  // namespace

ExtendedReal::ExtendedReal(std::int64_t v) {
  const std::uint64_t magnitude =
      v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
  *this = FromUnsigned(magnitude);
  if (v < 0) *this = -*this;
}

ExtendedReal ExtendedReal::FromUnsigned(std::uint64_t v) {
  if (v == 0) return ExtendedReal();
  const int shift = std::countl_zero(v);
  return Encode(false, kUnitExponent - shift, v << shift);
}

ExtendedReal ExtendedReal::Round(bool negative, Uint128 m, int exponent) {
  if (m.Hi == 0 && m.Lo == 0) return Zero(negative);
  // Put the leading bit at the top of the 128 bits.
  const int shift = m.Hi != 0 ? std::countl_zero(m.Hi) : 64 + std::countl_zero(m.Lo);
  if (shift >= 64) {
    m = {m.Lo << (shift - 64), 0};
  } else if (shift > 0) {
    m = {(m.Hi << shift) | (m.Lo >> (64 - shift)), m.Lo << shift};
  }
  if (exponent > kExponentClamp) exponent = kExponentClamp;
  if (exponent < -kExponentClamp) exponent = -kExponentClamp;
  // The top word becomes the significand, worth 2^(exponent - shift + 64)
  // a unit; the bottom word decides the rounding.
  int biased = exponent - shift + 64 - kSubnormalExponent + 1;
  if (biased < 1) {
    // A subnormal: the unit is fixed at 2^kSubnormalExponent.
    m = ShiftRightSticky(m, 1 - biased);
    biased = 0;
  }
  std::uint64_t sig = m.Hi;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (m.Lo > kHalf || (m.Lo == kHalf && (sig & 1) != 0)) {
    if (++sig == 0) {  // carried out of the significand
      sig = kLeadingBit;
      ++biased;
    } else if (biased == 0 && sig == kLeadingBit) {
      biased = 1;  // rounded up into the smallest normal value
    }
  }
  if (biased >= kMaxBiasedExponent) return Infinity(negative);
  return Encode(negative, biased, sig);
}

ExtendedReal operator+(const ExtendedReal& a, const ExtendedReal& b) {
  if (a.IsNaN() || b.IsNaN()) return ExtendedReal::NaN();
  if (a.IsInfinite()) {
    return b.IsInfinite() && a.SignBit() != b.SignBit() ? ExtendedReal::NaN() : a;
  }
  if (b.IsInfinite()) return b;
  if (a.IsZero()) return b.IsZero() ? Zero(a.SignBit() && b.SignBit()) : b;
  if (b.IsZero()) return a;
  Unpacked x = Unpack(a), y = Unpack(b);
  if (x.Exponent < y.Exponent || (x.Exponent == y.Exponent && x.Significand < y.Significand)) {
    std::swap(x, y);  // x is the larger in magnitude
  }
  // Both significands one bit below the top of 128 bits, so that the sum
  // cannot carry out; the smaller one aligned to the larger.
  const Uint128 big{x.Significand >> 1, x.Significand << 63};
  const Uint128 small =
      ShiftRightSticky({y.Significand >> 1, y.Significand << 63}, x.Exponent - y.Exponent);
  Uint128 r;
  if (x.Negative == y.Negative) {
    r.Lo = big.Lo + small.Lo;
    r.Hi = big.Hi + small.Hi + (r.Lo < big.Lo ? 1 : 0);
  } else {
    r.Lo = big.Lo - small.Lo;
    r.Hi = big.Hi - small.Hi - (big.Lo < small.Lo ? 1 : 0);
    if (r.Hi == 0 && r.Lo == 0) return ExtendedReal();  // x - x is +0
  }
  return ExtendedReal::Round(x.Negative, r, x.Exponent - 63);
}

ExtendedReal operator*(const ExtendedReal& a, const ExtendedReal& b) {
  const bool negative = a.SignBit() != b.SignBit();
  if (a.IsNaN() || b.IsNaN()) return ExtendedReal::NaN();
  if (a.IsInfinite() || b.IsInfinite()) {
    return a.IsZero() || b.IsZero() ? ExtendedReal::NaN() : ExtendedReal::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return Zero(negative);
  const Unpacked x = Unpack(a), y = Unpack(b);
  return ExtendedReal::Round(negative, MulWide(x.Significand, y.Significand),
                             x.Exponent + y.Exponent);
}

ExtendedReal operator/(const ExtendedReal& a, const ExtendedReal& b) {
  const bool negative = a.SignBit() != b.SignBit();
  if (a.IsNaN() || b.IsNaN()) return ExtendedReal::NaN();
  if (a.IsInfinite())
    return b.IsInfinite() ? ExtendedReal::NaN() : ExtendedReal::Infinity(negative);
  if (b.IsInfinite()) return Zero(negative);
  if (b.IsZero()) return a.IsZero() ? ExtendedReal::NaN() : ExtendedReal::Infinity(negative);
  if (a.IsZero()) return Zero(negative);
  const Unpacked x = Unpack(a), y = Unpack(b);
  // A quotient of 64 bits with its leading bit set: x's significand is
  // taken as a 128-bit number, halved first when it is not below y's.
  const bool halve = x.Significand >= y.Significand;
  const QuotientRemainder qr = halve
                                   ? DivWide(x.Significand >> 1, x.Significand << 63, y.Significand)
                                   : DivWide(x.Significand, 0, y.Significand);
  // The remainder as a half bit and a sticky bit below the quotient.
  const std::uint64_t r = qr.Remainder, rest = y.Significand - r;
  std::uint64_t below = 0;
  if (r >= rest) {
    below = (std::uint64_t{1} << 63) | (r != rest ? 1u : 0u);
  } else if (r != 0) {
    below = 1;
  }
  return ExtendedReal::Round(negative, {qr.Quotient, below},
                             x.Exponent - y.Exponent - (halve ? 63 : 64) - 64);
}

std::partial_ordering operator<=>(const ExtendedReal& a, const ExtendedReal& b) {
  if (a.IsNaN() || b.IsNaN()) return std::partial_ordering::unordered;
  if (a.IsZero() && b.IsZero()) return std::partial_ordering::equivalent;
  if (a.SignBit() != b.SignBit()) {
    return a.SignBit() ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  // The layout orders magnitudes: exponent first, then significand.
  std::partial_ordering magnitude = std::partial_ordering::equivalent;
  if (a.BiasedExponent() != b.BiasedExponent()) {
    magnitude = a.BiasedExponent() < b.BiasedExponent() ? std::partial_ordering::less
                                                        : std::partial_ordering::greater;
  } else if (a.Significand() != b.Significand()) {
    magnitude = a.Significand() < b.Significand() ? std::partial_ordering::less
                                                  : std::partial_ordering::greater;
  }
  if (!a.SignBit()) return magnitude;
  return magnitude == std::partial_ordering::less      ? std::partial_ordering::greater
         : magnitude == std::partial_ordering::greater ? std::partial_ordering::less
                                                       : magnitude;
}

ExtendedReal Scale(const ExtendedReal& x, int power) {
  if (x.IsNaN() || x.IsInfinite() || x.IsZero()) return x;
  if (power > kExponentClamp) power = kExponentClamp;
  if (power < -kExponentClamp) power = -kExponentClamp;
  const Unpacked u = Unpack(x);
  return ExtendedReal::Round(u.Negative, {u.Significand, 0}, u.Exponent + power - 64);
}

}  // namespace orv
