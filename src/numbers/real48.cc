// Storing: between the six bytes and the ExtendedReal that computes with
// them. The store rule (the first dropped bit decides) is Pack.
#include "numbers/real48.h"

#include <algorithm>
#include <bit>

namespace orv {

namespace {

constexpr int kMaxExponent = 255;  // the largest exponent byte
// The bits of an ExtendedReal's 64-bit significand below the 40 kept.
constexpr int kDroppedBits = ExtendedReal::kSignificandBits - kSignificandBits;

// Packs sign, a 64-bit significand with its top bit set, and a binary
// exponent (value = sig * 2^exp) by the store rule.
Real48 Pack(bool negative, std::uint64_t sig, int exp) {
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
  if (e > kMaxExponent) throw RealOverflow();
  const std::uint64_t f = kept - kHiddenBit;
  r.Bytes[kExponentByte] = static_cast<std::uint8_t>(e);
  for (int i = kExponentByte + 1; i <= kSignByte; ++i) {
    r.Bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(f >> (8 * (i - 1)));
  }
  if (negative) r.Bytes[kSignByte] |= kSignMask;
  return r;
}

}  // namespace

ExtendedReal RealValue(const Real48& r) {
  if (r.IsZero()) return ExtendedReal();
  // The 40 significand bits at the top of 64.
  const std::uint64_t sig = (kHiddenBit + r.Fraction()) << kDroppedBits;
  return ExtendedReal::FromBits((r.Bytes[kSignByte] & kSignMask) != 0,
                                r.UnitExponent() - kDroppedBits + ExtendedReal::kUnitExponent, sig);
}

Real48 StoreReal(const ExtendedReal& value) {
  if (value.IsNaN() || value.IsInfinite()) throw RealOverflow();
  if (value.IsZero()) return Real48{};
  std::uint64_t sig = value.Significand();
  const int shift = std::countl_zero(sig);  // subnormals have leading zeros
  sig <<= shift;
  const int exp = std::max(value.BiasedExponent(), 1) - ExtendedReal::kUnitExponent - shift;
  return Pack(value.SignBit(), sig, exp);
}

}  // namespace orv
