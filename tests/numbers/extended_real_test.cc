/*
 * Checks a software floating-point type with a sign, a 15-bit exponent and a 64-bit significand
 * whose leading bit is stored. Operands come from integers, from powers of two or from raw bits,
 * go through the operators, and are mostly compared as encodings, because == cannot tell the two
 * zeros apart. Expected bits are worked out by hand for round to nearest, ties to even. The tests
 * share no state and can run in any order.
 */
#include "numbers/extended_real.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/extended_real_print.h"

namespace orv {
namespace {

// As a significand this is exactly 1.0, so kLead + n at exponent kBias means 1 + n * 2^-63.
constexpr std::uint64_t kLead = ExtendedReal::kLeadingBit;
constexpr int kBias = ExtendedReal::kExponentBias;

ExtendedReal Bits(bool negative, int exponent, std::uint64_t significand) {
  return ExtendedReal::FromBits(negative, exponent, significand);
}
// Scale rounds as well: k below -16382 gives a subnormal or zero, and k above 16383 gives
// infinity.
ExtendedReal Pow2(int k) { return Scale(ExtendedReal(1), k); }

// Equal as encodings: the sign of a zero counts.
void ExpectBits(const ExtendedReal& got, bool negative, int exponent, std::uint64_t significand) {
  EXPECT_EQ(got.SignBit(), negative) << testing::PrintToString(got);
  EXPECT_EQ(got.BiasedExponent(), exponent) << testing::PrintToString(got);
  EXPECT_EQ(got.Significand(), significand) << testing::PrintToString(got);
}

TEST(ExtendedReal, IntegersAreExact) {
  ExpectBits(ExtendedReal(1), false, kBias, kLead);
  // 10 is 1.25 * 2^3, and 1.25 * 2^63 is 0xA000000000000000.
  ExpectBits(ExtendedReal(-10), true, kBias + 3, 0xA000000000000000u);
  // The magnitude 2^63 does not fit in an int64_t, so a conversion that simply negated its
  // argument would overflow here.
  ExpectBits(ExtendedReal(std::numeric_limits<std::int64_t>::min()), true, kBias + 63, kLead);
  // 2^63 - 1 has 63 one bits; they move up by one to fill the leading bit, which leaves the lowest
  // bit 0.
  ExpectBits(ExtendedReal(std::numeric_limits<std::int64_t>::max()), false, kBias + 62,
             ~std::uint64_t{0} << 1);
  ExpectBits(ExtendedReal::FromUnsigned(~std::uint64_t{0}), false, kBias + 63, ~std::uint64_t{0});
  ExpectBits(ExtendedReal(0), false, 0, 0);
}

TEST(ExtendedReal, QuotientsRoundToNearest) {
  // 1.8 = 1.1100 1100 ...: the first dropped bit is 0.
  ExpectBits(ExtendedReal(18) / ExtendedReal(10), false, kBias, 0xE666666666666666u);
  // 1/3 = 0.0101...: rounds up to ...AAAB.
  ExpectBits(ExtendedReal(1) / ExtendedReal(3), false, kBias - 2, 0xAAAAAAAAAAAAAAABu);
  ExpectBits(ExtendedReal(-2) / ExtendedReal(3), true, kBias - 1, 0xAAAAAAAAAAAAAAABu);
  // The quotient is 0.4 * 2^-63 too small. Times 10 that is 2^-61, a quarter of the spacing 2^-59
  // at 18, so the product rounds back to 18.
  EXPECT_EQ(ExtendedReal(18) / ExtendedReal(10) * ExtendedReal(10), ExtendedReal(18));
}

TEST(ExtendedReal, TiesGoToEven) {
  const ExtendedReal one(1);
  // Halfway between 1 and 1 + 2^-63 stays at the even 1; halfway above
  // 1 + 2^-63 goes up to the even 1 + 2^-62.
  EXPECT_EQ(one + Pow2(-64), one);
  ExpectBits((one + Pow2(-63)) + Pow2(-64), false, kBias, kLead + 2);
  // The 2^-120 lies far below the last kept bit, yet it must still break the tie; dropping it
  // while aligning the operands would give 1.
  ExpectBits(one + (Pow2(-64) + Pow2(-120)), false, kBias, kLead + 1);  // just above the tie
  // Below 1 the spacing halves to 2^-64, so 2^-65 is the halfway point there.
  ExpectBits(one - Pow2(-65), false, kBias, kLead);                     // tie below 1
  ExpectBits(one - (Pow2(-65) + Pow2(-120)), false, kBias - 1, ~std::uint64_t{0});
  // (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits; the last is dropped.
  const ExtendedReal n = ExtendedReal::FromUnsigned((std::uint64_t{1} << 32) + 1);
  ExpectBits(n * n, false, kBias + 64, kLead + (std::uint64_t{1} << 32));
  // 2^64 - 1 plus one half carries out of the significand.
  ExpectBits(ExtendedReal::FromUnsigned(~std::uint64_t{0}) + Pow2(-1), false, kBias + 64, kLead);
}

TEST(ExtendedReal, SubnormalsAndUnderflow) {
  ExpectBits(Pow2(-16382), false, 1, kLead);  // the smallest normal value
  // Exponent 0 has the same scale as exponent 1, so halving the smallest normal value shifts the
  // significand and leaves its leading bit clear.
  ExpectBits(Pow2(-16383), false, 0, kLead >> 1);
  ExpectBits(Pow2(-16445), false, 0, 1);                    // the smallest subnormal
  ExpectBits(Pow2(-16446), false, 0, 0);                    // halfway to it: ties to 0
  // 3 * 2^-16447 is three quarters of the smallest subnormal.
  ExpectBits(Scale(ExtendedReal(3), -16447), false, 0, 1);  // above halfway
  ExpectBits(-Pow2(-16446), true, 0, 0);                    // a negative 0
  ExpectBits(Pow2(-16445) / ExtendedReal(3) * ExtendedReal(3), false, 0, 0);
  // Halfway above the largest subnormal rounds up into the normal range.
  const ExtendedReal largest = Bits(false, 0, kLead - 1);
  // In units of 2^-16445 this is 2^63 - 1/2, a tie between the odd 2^63 - 1 and the even 2^63.
  ExpectBits(Scale(ExtendedReal::FromUnsigned(~std::uint64_t{0}), -16446), false, 1, kLead);
  ExpectBits(largest + Pow2(-16445), false, 1, kLead);
  EXPECT_LT(Pow2(-16445), Pow2(-16382));
  EXPECT_GT(largest, ExtendedReal());
}

TEST(ExtendedReal, OverflowGivesInfinity) {
  const ExtendedReal max = Bits(false, 0x7FFE, ~std::uint64_t{0});
  EXPECT_TRUE((max * ExtendedReal(2)).IsInfinite());
  EXPECT_TRUE(Pow2(16384).IsInfinite());
  ExpectBits(Pow2(16383), false, 0x7FFE, kLead);
  EXPECT_TRUE((max + max).IsInfinite());
  // Halfway above the largest value rounds to the even infinity.
  EXPECT_TRUE((max + Pow2(16383 - 64)).IsInfinite());
  // The spacing at the largest value is 2^16320, so this adds a quarter of it and rounds back
  // down.
  EXPECT_EQ(max + Pow2(16383 - 65), max);
  ExpectBits(ExtendedReal(-1) / ExtendedReal(0), true, 0x7FFF, kLead);
  EXPECT_TRUE((ExtendedReal(1) / ExtendedReal::Infinity()).IsZero());
}

TEST(ExtendedReal, ZerosKeepTheirSign) {
  const ExtendedReal zero, minus_zero = -ExtendedReal();
  ExpectBits(minus_zero + minus_zero, true, 0, 0);
  ExpectBits(minus_zero + zero, false, 0, 0);
  // An exact difference of equal values is +0; a negative zero comes just from adding two negative
  // zeros, as the next line does by subtracting +0 from -0.
  ExpectBits(ExtendedReal(5) - ExtendedReal(5), false, 0, 0);
  ExpectBits(minus_zero - zero, true, 0, 0);
  ExpectBits(ExtendedReal(-3) * zero, true, 0, 0);
  EXPECT_EQ(zero, minus_zero);
  EXPECT_FALSE(minus_zero < zero);
}

TEST(ExtendedReal, NaNIsUnordered) {
  const ExtendedReal inf = ExtendedReal::Infinity();
  for (const ExtendedReal& nan : {ExtendedReal() / ExtendedReal(), inf - inf, inf * ExtendedReal(),
                                  inf / -inf, Bits(false, 100, 5) /* no leading bit */}) {
    EXPECT_TRUE(nan.IsNaN()) << testing::PrintToString(nan);
    // Both sides are the same object, so a shortcut that compares identity or bits would fail
    // here.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_FALSE(nan < ExtendedReal(1) || nan > ExtendedReal(1) || nan <= inf || nan >= -inf);
    EXPECT_TRUE((nan + ExtendedReal(1)).IsNaN());
  }
}

TEST(ExtendedReal, ComparesValues) {
  // The values must stay strictly ascending, since the loops take the index order as the expected
  // answer. For that reason -0 cannot be listed beside +0: they compare equal.
  const ExtendedReal values[] = {-ExtendedReal::Infinity(),
                                 ExtendedReal(-3),
                                 ExtendedReal(-1),
                                 -Pow2(-16445),
                                 ExtendedReal(),
                                 Pow2(-16445),
                                 Pow2(-16382),
                                 ExtendedReal(1) / ExtendedReal(3),
                                 ExtendedReal(1),
                                 ExtendedReal(1) + Pow2(-63),
                                 ExtendedReal(2),
                                 ExtendedReal::Infinity()};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    for (std::size_t j = 0; j < std::size(values); ++j) {
      EXPECT_EQ(values[i] < values[j], i < j) << i << " " << j;
      EXPECT_EQ(values[i] == values[j], i == j) << i << " " << j;
      EXPECT_EQ(values[i] >= values[j], i >= j) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace orv
