// Storing: between the six bytes and the ExtendedReal that computes with
// them. The store rule (the first dropped bit decides) is StoreSignificand,
// in the header, where the short path of ToReal takes it in.
#include "numbers/real48.h"

#include <algorithm>
#include <bit>

namespace orv {

namespace {

// The bits of an ExtendedReal's 64-bit significand below the 40 kept.
constexpr int kDroppedBits = ExtendedReal::kSignificandBits - kSignificandBits;

}  // namespace

void ThrowRealOverflow() { throw RealOverflow(); }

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
  return StoreSignificand(value.SignBit(), sig, exp);
}

}  // namespace orv
