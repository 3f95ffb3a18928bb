// The real in which the converter computes: a 64-bit significand (its
// leading bit explicit) and a 15-bit exponent biased by 16383, which is the
// layout of the 80-bit extended format, with its zeros of either sign, its
// subnormal values below 2^-16382, its infinities and a NaN.
//
// Every operation gives its exact result rounded to nearest, ties to even:
// conversion from integers (always exact), +, -, *, /, scaling by a power of
// two. A result too large for the exponent is an infinity of its sign; one
// too small goes to the subnormals and then to 0. 0/0, inf - inf, 0 * inf and
// inf / inf give the NaN, which compares unordered with everything. All of
// it is integer arithmetic, the same on every machine.
//
// Example: ExtendedReal(18) / ExtendedReal(10) is 1.8 rounded to 64 bits,
// 0xE666666666666666 * 2^-63; times ExtendedReal(10) that gives 18 again.
#pragma once

#include <compare>
#include <cstdint>

#include "numbers/uint128.h"

namespace orv {

class ExtendedReal {
 public:
  static constexpr int kSignificandBits = 64;
  static constexpr int kExponentBias = 16383;
  static constexpr int kMaxBiasedExponent = 0x7FFF;  // infinities and the NaN
  static constexpr std::uint16_t kSignBit = 0x8000;  // above the exponent
  static constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << (kSignificandBits - 1);
  // The biased exponent at which the significand's unit is 2^0, so that a
  // whole number below 2^64 is its own significand, shifted to the top.
  static constexpr int kUnitExponent = kExponentBias + kSignificandBits - 1;

  // +0.
  constexpr ExtendedReal() = default;
  // The integer v, exactly.
  explicit ExtendedReal(std::int64_t v);
  static ExtendedReal FromUnsigned(std::uint64_t v);

  // The value with this sign, biased exponent (0 to 0x7FFF) and
  // significand, read as the 80-bit extended format reads them: exponent 0 holds 0 and
  // the subnormals, value significand * 2^-16445 (a set leading bit there
  // counts as exponent 1); exponents 1 to 0x7FFE need the leading bit (a
  // value without it is the NaN); 0x7FFF is an infinity when the
  // significand is just the leading bit, the NaN otherwise.
  // Example: FromBits(false, 16383, 1 << 63) is 1.
  static constexpr ExtendedReal FromBits(bool negative, int biased_exponent,
                                         std::uint64_t significand) {
    biased_exponent &= kMaxBiasedExponent;
    if (biased_exponent == 0 && (significand & kLeadingBit) != 0) biased_exponent = 1;
    const bool leading = (significand & kLeadingBit) != 0;
    if ((biased_exponent == kMaxBiasedExponent && significand != kLeadingBit) ||
        (biased_exponent != 0 && !leading)) {
      return NaN();
    }
    return Encode(negative, biased_exponent, significand);
  }
  static constexpr ExtendedReal Infinity(bool negative = false) {
    return FromBits(negative, kMaxBiasedExponent, kLeadingBit);
  }
  static constexpr ExtendedReal NaN() {
    ExtendedReal x;
    x.significand_ = kLeadingBit | (kLeadingBit >> 1);
    x.sign_exponent_ = kMaxBiasedExponent;
    return x;
  }

  // The exact value significand * 2^exponent rounded to nearest, ties to
  // even: the one place where results are rounded. A caller that has
  // dropped non-zero bits below `significand` sets its lowest bit instead,
  // which gives the same rounding as long as the significand keeps at least
  // 66 significant bits.
  static ExtendedReal Round(bool negative, Uint128 significand, int exponent);

  constexpr bool SignBit() const { return (sign_exponent_ & kSignBit) != 0; }
  constexpr int BiasedExponent() const { return sign_exponent_ & kMaxBiasedExponent; }
  constexpr std::uint64_t Significand() const { return significand_; }

  constexpr bool IsNaN() const {
    return BiasedExponent() == kMaxBiasedExponent && significand_ != kLeadingBit;
  }
  constexpr bool IsInfinite() const {
    return BiasedExponent() == kMaxBiasedExponent && significand_ == kLeadingBit;
  }
  constexpr bool IsZero() const { return BiasedExponent() == 0 && significand_ == 0; }

  constexpr ExtendedReal operator-() const {
    if (IsNaN()) return *this;
    ExtendedReal x = *this;
    x.sign_exponent_ ^= kSignBit;
    return x;
  }

  friend ExtendedReal operator+(const ExtendedReal& a, const ExtendedReal& b);
  friend ExtendedReal operator-(const ExtendedReal& a, const ExtendedReal& b) { return a + -b; }
  friend ExtendedReal operator*(const ExtendedReal& a, const ExtendedReal& b);
  friend ExtendedReal operator/(const ExtendedReal& a, const ExtendedReal& b);

  // Comparison of values: -0 equals 0, the NaN is unordered (so only !=
  // holds for it).
  friend std::partial_ordering operator<=>(const ExtendedReal& a, const ExtendedReal& b);
  friend bool operator==(const ExtendedReal& a, const ExtendedReal& b) {
    return (a <=> b) == std::partial_ordering::equivalent;
  }

 private:
  // The fields as they are, for encodings known to be canonical.
  static constexpr ExtendedReal Encode(bool negative, int biased_exponent,
                                       std::uint64_t significand) {
    ExtendedReal x;
    x.significand_ = significand;
    x.sign_exponent_ = static_cast<std::uint16_t>((negative ? kSignBit : 0) | biased_exponent);
    return x;
  }

  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;  // the sign in the top bit
};

// x * 2^power, rounded as every operation is.
// Example: Scale(ExtendedReal(3), -1) is 1.5.
ExtendedReal Scale(const ExtendedReal& x, int power);

}  // namespace orv
