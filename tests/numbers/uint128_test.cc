#include "numbers/uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace orv {
namespace {

// Words of every width, with the patterns that carry: all ones, single bits.
std::uint64_t Word(std::mt19937_64& rng) {
  const std::uint64_t bits = rng();
  switch (rng() % 4) {
    case 0:
      return bits >> (rng() % 64);
    case 1:
      return ~std::uint64_t{0} >> (rng() % 64);
    case 2:
      return std::uint64_t{1} << (rng() % 64);
    default:
      return bits;
  }
}

// hi:lo + add, as two words.
Uint128 Add(Uint128 v, std::uint64_t add) {
  v.Lo += add;
  if (v.Lo < add) ++v.Hi;
  return v;
}

TEST(Uint128, PortableProductMatchesTheCompilersAndItsOwnLowWord) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t a = Word(rng), b = Word(rng);
    const Uint128 p = PortableMulWide(a, b);
    ASSERT_EQ(p.Lo, a * b) << a << " * " << b;
    const Uint128 q = MulWide(a, b);
    ASSERT_TRUE(p.Hi == q.Hi && p.Lo == q.Lo) << a << " * " << b;
  }
  const Uint128 top = PortableMulWide(~std::uint64_t{0}, ~std::uint64_t{0});
  EXPECT_EQ(top.Hi, ~std::uint64_t{0} - 1);
  EXPECT_EQ(top.Lo, 1u);
}

// Quotient times divisor plus remainder gives the dividend back, the
// remainder is below the divisor, and both paths agree.
TEST(Uint128, PortableQuotientRebuildsTheDividend) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t d = Word(rng) | 1;
    const std::uint64_t hi = Word(rng) % d, lo = Word(rng);
    const QuotientRemainder qr = PortableDivWide(hi, lo, d);
    ASSERT_LT(qr.Remainder, d);
    const Uint128 back = Add(MulWide(qr.Quotient, d), qr.Remainder);
    ASSERT_TRUE(back.Hi == hi && back.Lo == lo) << hi << ":" << lo << " / " << d;
    const QuotientRemainder native = DivWide(hi, lo, d);
    ASSERT_TRUE(native.Quotient == qr.Quotient && native.Remainder == qr.Remainder);
  }
}

}  // namespace
}  // namespace orv
