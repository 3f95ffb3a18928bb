#include "numbers/real48.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/uint128.h"
#include "support/extended_real_print.h"
#include "support/real48_hex.h"

namespace orv {
namespace {

// Six bytes in file order, written as hexadecimal pairs: "81 00 00 00 00 00".
Real48 FromHex(std::string_view hex) {
  Real48 r;
  std::size_t k = 0;
  for (std::size_t i = 0; i < hex.size() && k < 6; i += 3) {
    r.Bytes[k++] = static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return r;
}

// 2^k, exact for every k used here.
ExtendedReal Pow2(int k) { return Scale(ExtendedReal(1), k); }

// ---------------------------------------------------------------------------
// Byte layout

TEST(Real48Layout, KnownValuesHaveTheirBytes) {
  struct Case {
    std::string_view text;
    std::string_view hex;
  } cases[] = {
      {"1", "81 00 00 00 00 00"},    {"10", "84 00 00 00 00 20"},   {"0.5", "80 00 00 00 00 00"},
      {"-2.5", "82 00 00 00 00 A0"}, {"200", "88 00 00 00 00 48"},  {"123.45", "87 66 66 66 E6 76"},
      {"0", "00 00 00 00 00 00"},    {"1e2", "87 00 00 00 00 48"},  {"0.125", "7E 00 00 00 00 00"},
      {"0.1", "7D CD CC CC CC 4C"},  {"5.25", "83 00 00 00 00 28"}, {"1e-05", "70 1B 47 AC C5 27"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(ToReal(c.text)), c.hex) << c.text;
}

TEST(Real48Layout, RealValueIsExact) {
  EXPECT_EQ(RealValue(FromHex("81 00 00 00 00 00")), ExtendedReal(1));
  EXPECT_EQ(RealValue(FromHex("82 00 00 00 00 A0")), ExtendedReal(-5) / ExtendedReal(2));
  EXPECT_EQ(RealValue(FromHex("81 01 00 00 00 00")), ExtendedReal(1) + Pow2(-39));
  EXPECT_EQ(RealValue(FromHex("FF FF FF FF FF 7F")), (ExtendedReal(2) - Pow2(-39)) * Pow2(126));
  EXPECT_EQ(RealValue(FromHex("01 00 00 00 00 00")), Pow2(-128));
  // Exponent byte 0 is the value 0 whatever the other bytes hold.
  EXPECT_EQ(RealValue(FromHex("00 12 34 56 78 9A")), ExtendedReal());
  EXPECT_TRUE(FromHex("00 12 34 56 78 9A") == Real48{});
  EXPECT_FALSE(FromHex("81 00 00 00 00 00") == FromHex("81 00 00 00 00 80"));
}

TEST(Real48Layout, StoredValueReadsBackUnchanged) {
  for (std::string_view hex : {"81 00 00 00 00 00", "87 66 66 66 E6 76", "FF FF FF FF FF FF",
                               "01 00 00 00 00 00", "7D CD CC CC CC CC", "9F FD FF FF FF 7F"}) {
    EXPECT_EQ(Hex(StoreReal(RealValue(FromHex(hex)))), hex);
  }
}

// ---------------------------------------------------------------------------
// The store rule

TEST(StoreReal, RoundsUpOnFirstDroppedBit) {
  // Just below, at and just above the point halfway between two neighbours.
  EXPECT_EQ(Hex(StoreReal(ExtendedReal(1) + Pow2(-40) - Pow2(-63))), "81 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(ExtendedReal(1) + Pow2(-40))), "81 01 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(ExtendedReal(1) + Pow2(-40) + Pow2(-63))), "81 01 00 00 00 00");
  // Halfway rounds up from an odd fraction too: no ties to even here.
  EXPECT_EQ(Hex(StoreReal(ExtendedReal(1) + Pow2(-39) + Pow2(-40))), "81 02 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(-(ExtendedReal(1) + Pow2(-40)))), "81 01 00 00 00 80");
}

TEST(StoreReal, CarryRaisesExponent) {
  EXPECT_EQ(Hex(StoreReal(ExtendedReal(2) - Pow2(-40))), "82 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(ExtendedReal(2) - Pow2(-41))), "82 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(ExtendedReal(2) - Pow2(-39))), "81 FF FF FF FF 7F");
  EXPECT_EQ(Hex(StoreReal(-(ExtendedReal(2) - Pow2(-40)) * Pow2(-10))), "78 00 00 00 00 80");
}

TEST(StoreReal, Underflow) {
  EXPECT_EQ(Hex(StoreReal(Pow2(-128))), "01 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(-Pow2(-128))), "01 00 00 00 00 80");
  EXPECT_EQ(Hex(StoreReal((ExtendedReal(2) - Pow2(-39)) * Pow2(-129))), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(Pow2(-129))), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(-Pow2(-200))), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(Pow2(-16000))), "00 00 00 00 00 00");
  // The carry lifts a value just below the smallest into range.
  EXPECT_EQ(Hex(StoreReal((ExtendedReal(2) - Pow2(-40)) * Pow2(-129))), "01 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(ExtendedReal())), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(StoreReal(-ExtendedReal())), "00 00 00 00 00 00");
}

TEST(StoreReal, OverflowThrows) {
  EXPECT_EQ(Hex(StoreReal((ExtendedReal(2) - Pow2(-39)) * Pow2(126))), "FF FF FF FF FF 7F");
  EXPECT_EQ(Hex(StoreReal(-(ExtendedReal(2) - Pow2(-39)) * Pow2(126))), "FF FF FF FF FF FF");
  EXPECT_THROW(StoreReal(Pow2(127)), RealOverflow);
  EXPECT_THROW(StoreReal(-Pow2(127)), RealOverflow);
  EXPECT_THROW(StoreReal((ExtendedReal(2) - Pow2(-40)) * Pow2(126)), RealOverflow);  // by the carry
  EXPECT_THROW(StoreReal(Pow2(1000)), RealOverflow);
  EXPECT_THROW(StoreReal(ExtendedReal::Infinity()), RealOverflow);
  try {
    StoreReal(Pow2(127));
  } catch (const RealOverflow& e) {
    EXPECT_STREQ(e.what(), "Number too large for a six-byte real");
  }
}

// ---------------------------------------------------------------------------
// ToReal

TEST(ToReal, AcceptsTheGrammar) {
  struct Case {
    std::string_view text;
    std::string_view hex;
  } cases[] = {
      {"5", "83 00 00 00 00 20"},           {"5.", "83 00 00 00 00 20"},
      {".5", "80 00 00 00 00 00"},          {"+.5", "80 00 00 00 00 00"},
      {"-.5", "80 00 00 00 00 80"},         {"5.25", "83 00 00 00 00 28"},
      {"  12.5", "84 00 00 00 00 48"},      {"+1", "81 00 00 00 00 00"},
      {"1.e5", "91 00 00 00 50 43"},        {"1E+05", "91 00 00 00 50 43"},
      {"1e5", "91 00 00 00 50 43"},         {"100000", "91 00 00 00 50 43"},
      {"00012.50e-1", "81 00 00 00 00 20"}, {"1e-0000005", "70 1B 47 AC C5 27"},
      {".", "00 00 00 00 00 00"},           {"-0", "00 00 00 00 00 00"},
      {"-.", "00 00 00 00 00 00"},          {"0e4998", "00 00 00 00 00 00"},
      {"1e-4998", "00 00 00 00 00 00"},     {"-0.0e-7", "00 00 00 00 00 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(ToReal(c.text)), c.hex) << "text: \"" << c.text << "\"";
}

TEST(ToReal, RejectsWhatTheGrammarDoesNot) {
  // Each of these would give a value other than 0 if it were read.
  const std::string_view cases[] = {"",        "-",
                                    "+",       " ",
                                    "e5",      "E5",
                                    "1e",      "1e+",
                                    "1e-",     "1E 5",
                                    "12,5",    "1.2.3",
                                    "--1",     "+-1",
                                    "1 ",      " 1 ",
                                    "\t1",     "1\t",
                                    "1e5 ",    "1e5.0",
                                    "1d5",     "1f",
                                    "inf",     "-inf",
                                    "INF",     "infinity",
                                    "nan",     "NaN",
                                    "0x10",    "0x1p3",
                                    "0X1P3",   "1p3",
                                    "$10",     "1e4999",
                                    "1e+4999", "1e99999999999999999999",
                                    "1\r",     std::string_view("1\0", 2)};
  for (std::string_view c : cases) {
    EXPECT_EQ(Hex(ToReal(c)), "00 00 00 00 00 00") << "text: \"" << c << "\"";
  }
}

TEST(ToReal, ExponentWithinFourThousandNineHundredNinetyEight) {
  // 1e-38 written with a long mantissa, so that the exponent reaches its bounds.
  const std::string tiny = "1" + std::string(4960, '0');
  EXPECT_EQ(Hex(ToReal(tiny + "e-4998")), Hex(ToReal("1e-38")));
  EXPECT_NE(Hex(ToReal("1e-38")), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(ToReal(tiny + "e-4999")), "00 00 00 00 00 00");
  const std::string small = "0." + std::string(4960, '0') + "1";
  EXPECT_EQ(Hex(ToReal(small + "e4998")), Hex(ToReal("1e37")));
  EXPECT_EQ(Hex(ToReal(small + "e4999")), "00 00 00 00 00 00");
  // Inside the bounds a large value is valid text but too large to store.
  EXPECT_THROW(ToReal("1e4998"), RealOverflow);
  EXPECT_EQ(Hex(ToReal("1e4999")), "00 00 00 00 00 00");
}

TEST(ToReal, RoundsUpOnFirstDroppedBit) {
  struct Case {
    std::string_view text;
    std::string_view hex;
  } cases[] = {
      // 1 + 2^-40, exactly halfway between 1 and the next six-byte value.
      {"1.0000000000009094947017729282379150390625", "81 01 00 00 00 00"},
      // 1 + 2^-40 - 2^-63: the first dropped bit is 0.
      {"1.000000000000909494593352710989364595661754719913005828857421875", "81 00 00 00 00 00"},
      // 1 + 2^-40 - 2^-64 lies halfway between two 64-bit values and goes to
      // the even one, 1 + 2^-40, which then rounds up: both steps show.
      {"1.0000000000009094946475628196136398173621273599565029144287109375", "81 01 00 00 00 00"},
      // A little below that goes to the odd neighbour and then down.
      {"1.000000000000909494647562819613639817362127359956502914428710937", "81 00 00 00 00 00"},
      {"1.00000000000090949464756281961363981736212735995650291442871093751", "81 01 00 00 00 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(ToReal(c.text)), c.hex) << c.text;
}

TEST(ToReal, CarryRaisesExponent) {
  // 2 - 2^-40: forty one-bits and a first dropped bit of 1.
  EXPECT_EQ(Hex(ToReal("1.9999999999990905052982270717620849609375")), "82 00 00 00 00 00");
  EXPECT_EQ(Hex(ToReal("-1.9999999999990905052982270717620849609375")), "82 00 00 00 00 80");
}

TEST(ToReal, Underflow) {
  EXPECT_EQ(Hex(ToReal("1e-39")), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(ToReal("2.9e-39")), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(ToReal("-1e-45")), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(ToReal("2.95e-39")), "01 10 63 99 7D 00");
  EXPECT_EQ(Hex(ToReal("3e-39")), "01 FF 27 1E AB 02");
  // 2^-128 exactly, and (2 - 2^-40) * 2^-129, which the carry lifts to it.
  EXPECT_EQ(
      Hex(ToReal("0.00000000000000000000000000000000000000293873587705571876992184134305561419"
                 "454666389193021880377187926569604314863681793212890625")),
      "01 00 00 00 00 00");
  EXPECT_EQ(
      Hex(ToReal("0.00000000000000000000000000000000000000293873587705438238756679524523254392"
                 "631308815099081120533182674134706217989073773280841268482066475087322032777"
                 "59253978729248046875")),
      "01 00 00 00 00 00");
}

TEST(ToReal, OverflowThrows) {
  EXPECT_THROW(ToReal("1e100"), RealOverflow);
  EXPECT_THROW(ToReal("-1e39"), RealOverflow);
  EXPECT_THROW(ToReal("1.71e38"), RealOverflow);
  EXPECT_THROW(ToReal("170141183460391860479231967448702910464"), RealOverflow);  // by the carry
  EXPECT_EQ(Hex(ToReal("170141183460314489226776631181521715200")), "FF FF FF FF FF 7F");
  EXPECT_EQ(Hex(ToReal("1.7e38")), "FF 67 3C 9E C9 7F");
  EXPECT_EQ(Hex(ToReal("1" + std::string(100, '0') + "e-100")), "81 00 00 00 00 00");
}

TEST(ToReal, EqualTextsGiveEqualValuesAndReadBackAlike) {
  for (std::string_view t : {"123.45", "0.1", "-17.3", "2.675", "1e-30"}) {
    const Real48 r = ToReal(t);
    EXPECT_EQ(Hex(r), Hex(ToReal(t)));
    EXPECT_EQ(Hex(StoreReal(RealValue(r))), Hex(r)) << t;
  }
}

// ---------------------------------------------------------------------------
// The short forms (a sign, at most 19 digits and a point) have their own
// path in 64-bit words. Each must give the stored quotient of its two exact
// values, whole / 10^decimals, as one ExtendedReal division rounds it: the
// general path, which the x87 tests hold against the hardware.

Real48 QuotientOf(bool negative, std::uint64_t whole, int decimals) {
  if (whole == 0) return Real48{};
  std::uint64_t power = 1;
  for (int i = 0; i < decimals; ++i) power *= 10;
  const ExtendedReal q = ExtendedReal::FromUnsigned(whole) / ExtendedReal::FromUnsigned(power);
  return StoreReal(negative ? -q : q);
}

// `whole` with `decimals` places after the point, at least `digits` digits
// (zeros in front), the sign text before them: ("-", 5, 2, 1) -> "-0.05".
std::string ShortText(std::string_view sign, std::uint64_t whole, int decimals, int digits) {
  char buffer[24];
  int length = 0;
  for (; whole != 0 || length < digits || length <= decimals; whole /= 10) {
    buffer[length++] = static_cast<char>('0' + whole % 10);
  }
  std::string text(sign);
  for (int i = length - 1; i >= 0; --i) {
    text += buffer[i];
    if (i == decimals && decimals > 0) text += '.';
  }
  return text;
}

// Counts and reports the texts whose value differs from the quotient.
struct ShortFormCheck {
  int Cases = 0;
  int Mismatches = 0;
  void Check(const std::string& text, bool negative, std::uint64_t whole, int decimals) {
    ++Cases;
    const Real48 got = ToReal(text);
    const Real48 want = QuotientOf(negative, whole, decimals);
    if (got.Bytes != want.Bytes && ++Mismatches <= 20) {
      ADD_FAILURE() << "ToReal(\"" << text << "\") gave " << Hex(got) << ", want " << Hex(want);
    }
  }
};

// Every whole number below 10^5 with every count of decimals the short path
// takes and past them, so every text of up to 5 digits with the point
// anywhere among them or before them (up to 20 digits with the zeros
// after the point, which the long path takes).
TEST(ToRealShortForms, EveryTextOfFiveDigits) {
  ShortFormCheck check;
  for (std::uint64_t whole = 0; whole < 100000 && check.Mismatches == 0; ++whole) {
    for (int decimals = 0; decimals <= 19; ++decimals) {
      check.Check(ShortText("", whole, decimals, 1), false, whole, decimals);
    }
    check.Check(ShortText("-", whole, 2, 1), true, whole, 2);
  }
  EXPECT_EQ(check.Mismatches, 0);
  EXPECT_EQ(check.Cases, 100000 * 21);
}

// Random whole numbers of every length up to 19 digits, and near the
// boundaries of both roundings: m * 5^d / 10^d is m / 2^d, so a small m
// with its last one bit where the store rounds gives an exact tie, and
// m * 5^d moved by a unit or two lies just beside it, closer the larger it
// is (down to the 64-bit ties of the first rounding).
TEST(ToRealShortForms, LongWholesAndRoundingBoundaries) {
  std::mt19937_64 rng(31);
  constexpr std::uint64_t kTen19 = 10000000000000000000u;
  ShortFormCheck check;
  const std::string_view signs[] = {"", "-", "+", "  ", " -"};
  for (int i = 0; i < 200000 && check.Mismatches == 0; ++i) {
    const int bits = 1 + static_cast<int>(rng() % 64);
    std::uint64_t whole = rng() >> (64 - bits);
    if (whole >= kTen19) whole -= kTen19;
    const int decimals = static_cast<int>(rng() % 20);
    const std::string_view sign = signs[rng() % 5];
    const int digits = static_cast<int>(rng() % 20);
    check.Check(ShortText(sign, whole, decimals, digits), sign.find('-') != sign.npos, whole,
                decimals);
  }
  for (int decimals = 1; decimals <= 19; ++decimals) {
    std::uint64_t five = 1;
    for (int k = 0; k < decimals; ++k) five *= 5;
    for (int i = 0; i < 4000; ++i) {
      // m with its lowest one bit 40 or 41 places below its top (a tie or
      // a last kept bit), or anywhere, as large as the 19 digits allow.
      const std::uint64_t limit = (kTen19 - 3) / five;
      const int length = std::bit_width(limit) - static_cast<int>(rng() % 8);
      if (length < 1) continue;
      std::uint64_t m = (rng() >> (64 - length)) | (std::uint64_t{1} << (length - 1));
      const int last = std::max(0, length - 40 - static_cast<int>(rng() % 3));
      if (rng() % 4 != 0) m = ((m >> last) | 1) << last;
      if (m > limit) m >>= 1;
      for (int move = -2; move <= 2; ++move) {
        const std::uint64_t whole = m * five + static_cast<std::uint64_t>(move);
        check.Check(ShortText("", whole, decimals, 1), false, whole, decimals);
      }
    }
  }
  // With 10 decimals or more the first rounding shows as well: m * 5^d
  // just off a multiple of 2^j, for an odd m of 41 bits (its last bit
  // where the store rounds), leaves whole = (m * 5^d) >> j within less than
  // a 64-bit unit of the tie m * 2^-(j + d). Such an m is a multiple of
  // 2^j plus or minus the inverse of 5^d modulo 2^j.
  for (int decimals = 1; decimals <= 19; ++decimals) {
    std::uint64_t five = 1;
    for (int k = 0; k < decimals; ++k) five *= 5;
    std::uint64_t inverse = five;  // 5^d * inverse = 1 modulo 2^64, by Newton's steps
    for (int k = 0; k < 5; ++k) inverse *= 2 - five * inverse;
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t top = (std::uint64_t{1} << 40) | (rng() >> 24);
      const int j = std::bit_width(MulWide(top, five).Hi) + 1;  // the quotient below 2^63
      if (j < 1 || j > 40) continue;
      const std::uint64_t mask = (std::uint64_t{1} << j) - 1;
      const std::uint64_t low = (rng() % 2 == 0 ? inverse : 0 - inverse) & mask;
      const std::uint64_t m = (top & ~mask) | low;
      const Uint128 n = MulWide(m, five);
      const std::uint64_t quotient = (n.Lo >> j) | (n.Hi << (64 - j));
      for (std::uint64_t whole = quotient - 1; whole != quotient + 3; ++whole) {
        check.Check(ShortText("", whole, decimals, 1), false, whole, decimals);
      }
    }
  }
  EXPECT_EQ(check.Mismatches, 0);
}

// Texts without a digit are 0; forms that only look short take the long
// path, and give what it gives.
TEST(ToRealShortForms, EdgesOfTheForm) {
  for (std::string_view text :
       {"", " ", "-", "+", ".", "-.", "+.", "  -.", "-0", "0.00", "-0.00"}) {
    EXPECT_TRUE(ToReal(text).IsZero()) << "text: \"" << text << "\"";
  }
  struct Case {
    std::string_view text, same;
  } cases[] = {
      {"28.90", "2890e-2"},
      {"-247.59", "-24759e-2"},
      {"0000000000000000028.9", "289e-1"},   // 19 digits, the short path
      {"00000000000000000028.9", "289e-1"},  // 20
      {"9999999999999999999", "9.999999999999999999e18"},
      {"99999999999999999999", "9.9999999999999999999e19"},
      {".0000000000001", "1e-13"},
      {".00000000000001", "1e-14"},  // past the short quotients
      {"1.5.", "0"},
      {"1.5 ", "0"},
      {"- 1", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(ToReal(c.text)), Hex(ToReal(c.same))) << c.text;
}

// ---------------------------------------------------------------------------
// RealText

TEST(RealText, RoundsHalfAwayFromZeroAtTheDecimals) {
  struct Case {
    std::string_view text;
    int width;
    int decimals;
    std::string_view want;
  } cases[] = {
      {"0.125", 1, 2, "0.13"},
      {"99.996", 1, 2, "100.00"},  // the carry adds a digit
      {"-99.996", 1, 2, "-100.00"},
      {"2.675", 1, 2, "2.67"},  // stored a little below 2.675
      {"9.995", 1, 2, "9.99"},
      {"0.005", 1, 2, "0.01"},
      {"-0.005", 1, 2, "-0.01"},
      {"-0.001", 1, 2, "-0.00"},
      {"-0.0001", 1, 2, "-0.00"},
      {"5", 1, 2, "5.00"},
      {"123.45", 1, 2, "123.45"},
      {"0", 1, 2, "0.00"},
      {"0.0001", 1, 2, "0.00"},
      {"2.5", 1, 0, "3"},
      {"-2.5", 1, 0, "-3"},
      {"0.4", 1, 0, "0"},
      {"0.125", 1, 1, "0.1"},
      {"0.25", 1, 1, "0.3"},
      {"0.125", 1, 3, "0.125"},
      {"0", 1, 3, "0.000"},
      {"1e30", 1, 2, "999999999999534742000000000000.00"},
      {"1.7e38", 1, 0, "170000000000001566000000000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RealText(ToReal(c.text), c.width, c.decimals), c.want)
        << c.text << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(RealText, PadsWithBlanksUpToWidthAndNeverCuts) {
  struct Case {
    std::string_view text;
    int width;
    int decimals;
    std::string_view want;
  } cases[] = {
      {"5", 8, 2, "    5.00"},    {"-5", 8, 2, "   -5.00"},   {"123.45", 3, 2, "123.45"},
      {"123.45", 0, 2, "123.45"}, {"123.45", 6, 2, "123.45"}, {"1.5", 5, 0, "    2"},
      {"-0.001", 6, 2, " -0.00"}, {"0", 4, 0, "   0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RealText(ToReal(c.text), c.width, c.decimals), c.want)
        << c.text << " width " << c.width << " decimals " << c.decimals;
  }
  EXPECT_EQ(RealText(ToReal("1"), 255, 2), std::string(251, ' ') + "1.00");
  for (int width = 30; width <= 34; ++width) {  // blanks beside the digits, or apart
    EXPECT_EQ(RealText(ToReal("-12.5"), width, 2), std::string(width - 6, ' ') + "-12.50");
  }
}

// A report's numbers are written back as they were read: every text of up
// to 4 digits before the point and 2 after, of either sign.
TEST(RealText, TwoDecimalTextsReadBackAsThemselves) {
  int mismatches = 0;
  for (std::uint64_t whole = 0; whole < 1000000 && mismatches < 20; ++whole) {
    const std::string text = ShortText("", whole, 2, 1);
    for (const std::string& t : {text, "-" + text}) {
      const std::string want = whole == 0 ? "0.00" : t;
      const std::string got = RealText(ToReal(t), 1, 2);
      if (got != want) {
        ++mismatches;
        ADD_FAILURE() << "RealText(ToReal(\"" << t << "\"), 1, 2) gave " << got;
      }
    }
  }
}

TEST(RealText, RoundsTo18SignificantDigitsTiesToEven) {
  // (2^40 - 1) / 2^9 = 2147483647.998046875: the 19th digit is a final 5
  // after an odd digit, so 18 digits round up to ...688.
  EXPECT_EQ(RealText(FromHex("9F FF FF FF FF 7F"), 1, 9), "2147483647.998046880");
  EXPECT_EQ(RealText(FromHex("9F FF FF FF FF 7F"), 1, 2), "2147483648.00");
  // (2^40 - 3) / 2^9 = 2147483647.994140625: after an even digit it stays.
  EXPECT_EQ(RealText(FromHex("9F FD FF FF FF 7F"), 1, 9), "2147483647.994140620");
  EXPECT_EQ(RealText(FromHex("9F FD FF FF FF FF"), 1, 9), "-2147483647.994140620");
}

TEST(RealText, DecimalsAbove18ActAs18) {
  const Real48 tenth = ToReal("0.1");  // 0.1000000000000227373675443232059478759765625
  EXPECT_EQ(RealText(tenth, 1, 18), "0.100000000000022737");
  EXPECT_EQ(RealText(tenth, 1, 19), "0.100000000000022737");
  EXPECT_EQ(RealText(tenth, 1, 255), "0.100000000000022737");
  EXPECT_EQ(RealText(ToReal("1.5"), 1, 40), "1.500000000000000000");
  EXPECT_EQ(RealText(Real48{}, 1, 30), "0.000000000000000000");
}

// ---------------------------------------------------------------------------
// An independent reference: exact integer arithmetic on the decimal texts.

// An unsigned integer of any size in base 2^32, least significant limb first.
struct BigNum {
  std::vector<std::uint32_t> Limbs;

  static BigNum Of(std::uint64_t v) {
    BigNum b;
    for (; v != 0; v >>= 32) b.Limbs.push_back(static_cast<std::uint32_t>(v));
    return b;
  }
  bool Zero() const { return Limbs.empty(); }
  void Normalize() {
    while (!Limbs.empty() && Limbs.back() == 0) Limbs.pop_back();
  }
  void Mul(std::uint32_t m, std::uint32_t add = 0) {
    std::uint64_t carry = add;
    for (auto& l : Limbs) {
      const std::uint64_t t = static_cast<std::uint64_t>(l) * m + carry;
      l = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) Limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  void MulPow10(int n) {
    for (; n >= 9; n -= 9) Mul(1000000000u);
    for (; n > 0; --n) Mul(10);
  }
  // Divides by d and returns the remainder.
  std::uint32_t Div(std::uint32_t d) {
    std::uint64_t rem = 0;
    for (std::size_t i = Limbs.size(); i-- > 0;) {
      const std::uint64_t cur = (rem << 32) + Limbs[i];
      Limbs[i] = static_cast<std::uint32_t>(cur / d);
      rem = cur % d;
    }
    Normalize();
    return static_cast<std::uint32_t>(rem);
  }
  // Divides by 10^n; true when nothing was lost.
  bool DivPow10(int n) {
    bool exact = true;
    for (; n >= 9; n -= 9) exact &= Div(1000000000u) == 0;
    for (; n > 0; --n) exact &= Div(10) == 0;
    return exact;
  }
  int Bits() const {
    if (Limbs.empty()) return 0;
    int b = 32;
    while (((Limbs.back() >> (b - 1)) & 1) == 0) --b;
    return static_cast<int>(Limbs.size() - 1) * 32 + b;
  }
  bool Bit(int i) const {
    const std::size_t w = static_cast<std::size_t>(i) / 32;
    return w < Limbs.size() && ((Limbs[w] >> (i % 32)) & 1) != 0;
  }
  void Shl(int n) {
    if (Zero()) return;
    const int words = n / 32, bits = n % 32;
    Limbs.push_back(0);
    if (bits != 0) {
      for (std::size_t i = Limbs.size() - 1; i > 0; --i) {
        Limbs[i] = (Limbs[i] << bits) | (Limbs[i - 1] >> (32 - bits));
      }
      Limbs[0] <<= bits;
    }
    Limbs.insert(Limbs.begin(), static_cast<std::size_t>(words), 0);
    Normalize();
  }
  void Shr(int n) {
    const std::size_t words = static_cast<std::size_t>(n / 32);
    const int bits = n % 32;
    if (words >= Limbs.size()) {
      Limbs.clear();
      return;
    }
    Limbs.erase(Limbs.begin(), Limbs.begin() + static_cast<std::ptrdiff_t>(words));
    if (bits != 0) {
      for (std::size_t i = 0; i + 1 < Limbs.size(); ++i) {
        Limbs[i] = (Limbs[i] >> bits) | (Limbs[i + 1] << (32 - bits));
      }
      Limbs.back() >>= bits;
    }
    Normalize();
  }
  // Bits [from, from + count) as a number, count at most 64.
  std::uint64_t Field(int from, int count) const {
    std::uint64_t v = 0;
    for (int i = from + count - 1; i >= from; --i) v = (v << 1) | (i >= 0 && Bit(i) ? 1u : 0u);
    return v;
  }
  bool AnyBitBelow(int n) const {
    for (int i = 0; i < n; ++i) {
      if (Bit(i)) return true;
    }
    return false;
  }
  std::string Decimal() const {
    BigNum t = *this;
    std::string s;
    while (!t.Zero()) s.insert(s.begin(), static_cast<char>('0' + t.Div(10)));
    return s.empty() ? "0" : s;
  }
  friend bool operator<(const BigNum& a, const BigNum& b) {
    if (a.Limbs.size() != b.Limbs.size()) return a.Limbs.size() < b.Limbs.size();
    for (std::size_t i = a.Limbs.size(); i-- > 0;) {
      if (a.Limbs[i] != b.Limbs[i]) return a.Limbs[i] < b.Limbs[i];
    }
    return false;
  }
};

// A value sig * 2^exp with sig holding exactly 64 bits, or zero.
struct Binary64 {
  std::uint64_t Sig = 0;
  int Exp = 0;
};

// Rounds n * 2^exp (with `lost` telling whether anything below n was dropped
// already) to 64 significant bits, ties to even.
Binary64 RoundTo64Bits(const BigNum& n, int exp, bool lost) {
  const int bits = n.Bits();
  if (bits <= 64) {
    EXPECT_FALSE(lost);  // callers keep enough bits for the decision
    return {n.Field(0, 64) << (64 - bits), exp + bits - 64};
  }
  const int cut = bits - 64;
  Binary64 r{n.Field(cut, 64), exp + cut};
  const bool half = n.Bit(cut - 1);
  const bool beyond = lost || n.AnyBitBelow(cut - 1);
  if (half && (beyond || (r.Sig & 1) != 0)) {
    if (++r.Sig == 0) {
      r.Sig = std::uint64_t{1} << 63;
      ++r.Exp;
    }
  }
  return r;
}

// The stored form of a 64-bit value, or nothing on overflow.
std::optional<Real48> ReferenceStore(bool negative, Binary64 v) {
  Real48 out;
  if (v.Sig == 0) return out;
  std::uint64_t kept = v.Sig >> 24;
  int exp = v.Exp + 24;  // value = kept * 2^exp, kept of 40 bits
  if ((v.Sig >> 23) & 1) {
    if (++kept == (std::uint64_t{1} << 40)) {
      kept >>= 1;
      ++exp;
    }
  }
  const int biased = exp + 39 + 129;
  if (biased <= 0) return out;
  if (biased > 255) return std::nullopt;
  out.Bytes[0] = static_cast<std::uint8_t>(biased);
  for (int i = 1; i <= 5; ++i)
    out.Bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kept >> (8 * (i - 1)));
  out.Bytes[5] = static_cast<std::uint8_t>((out.Bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return out;
}

// A decimal number as the generator made it: digits * 10^scale.
struct DecimalNumber {
  std::string Text;
  bool Negative = false;
  std::string Digits;
  int Scale = 0;
};

std::optional<Real48> ReferenceToReal(const DecimalNumber& d) {
  BigNum n;
  for (char c : d.Digits) n.Mul(10, static_cast<std::uint32_t>(c - '0'));
  if (n.Zero()) return Real48{};
  if (d.Scale >= 0) {
    n.MulPow10(d.Scale);
    return ReferenceStore(d.Negative, RoundTo64Bits(n, 0, false));
  }
  // n / 10^k = (n * 2^s / 10^k) * 2^-s, with 2^s large enough to leave more
  // than 66 bits in the quotient (10^k < 2^(4k)).
  const int k = -d.Scale;
  const int s = std::max(0, 4 * k + 70 - n.Bits());
  n.Shl(s);
  const bool exact = n.DivPow10(k);
  return ReferenceStore(d.Negative, RoundTo64Bits(n, -s, !exact));
}

// The fixed-point text of a stored real: 18 significant digits ties to even,
// then half away from zero to `decimals` places (at most 18).
std::string ReferenceText(const Real48& r, int decimals) {
  const int places = std::min(decimals, 18);
  BigNum t;  // the result scaled by 10^places
  if (!r.IsZero()) {
    std::uint64_t f = 0;
    for (int i = 5; i >= 1; --i) f = (f << 8) | r.Bytes[static_cast<std::size_t>(i)];
    f &= (std::uint64_t{1} << 39) - 1;
    const std::uint64_t a = f | (std::uint64_t{1} << 39);
    const int e2 = r.Bytes[0] - 129 - 39;  // value = a * 2^e2
    // Find q = value / 10^p with 10^17 <= q < 10^18.
    const BigNum low = BigNum::Of(100000000000000000u);
    const BigNum high = BigNum::Of(1000000000000000000u);
    int p = ((e2 + 39) * 30103) / 100000 - 17;
    for (int tries = 0; tries < 12; ++tries) {
      BigNum num = BigNum::Of(a);
      if (e2 >= 0) num.Shl(e2);
      if (p < 0) num.MulPow10(-p);
      // q2 = floor(2 * num / den), den being 2^k * 10^p: a shift, then
      // divisions by ten. Its last bit is the half, `exact` the rest.
      BigNum q = num;
      q.Shl(1);
      bool exact = true;
      if (e2 < 0) {
        exact = !q.AnyBitBelow(-e2);
        q.Shr(-e2);
      }
      if (p > 0) exact &= q.DivPow10(p);
      const bool half = q.Bit(0);
      q.Shr(1);
      if (q < low) {
        --p;
        continue;
      }
      if (!(q < high)) {
        ++p;
        continue;
      }
      std::uint64_t digits18 = q.Field(0, 64);
      if (half && (!exact || (digits18 & 1) != 0)) ++digits18;
      // Now value ~ digits18 * 10^p; scale by 10^places.
      const int shift = p + places;
      if (shift >= 0) {
        t = BigNum::Of(digits18);
        t.MulPow10(shift);
      } else if (shift >= -19) {
        std::uint64_t div = 1;
        for (int i = 0; i < -shift; ++i) div *= 10;
        t = BigNum::Of(digits18 / div + (digits18 % div >= div / 2 ? 1 : 0));
      }
      break;
    }
  }
  std::string s = t.Decimal();
  if (s.size() < static_cast<std::size_t>(places) + 1) s.insert(0, places + 1 - s.size(), '0');
  if (places > 0) s.insert(s.size() - static_cast<std::size_t>(places), ".");
  return (r.IsNegative() ? "-" : "") + s;
}

// Random decimal texts of varied forms whose leading digit lies between
// 10^-40 and 10^39, so that underflow and overflow are met now and then.
class TextMaker {
 public:
  explicit TextMaker(std::uint64_t seed) : rng_(seed) {}

  DecimalNumber Next() {
    DecimalNumber d;
    if (Pick(8) == 0) d.Text.append(static_cast<std::size_t>(Pick(3) + 1), ' ');
    switch (Pick(3)) {
      case 1:
        d.Text += '+';
        break;
      case 2:
        d.Text += '-';
        d.Negative = true;
        break;
      default:
        break;
    }
    const int count = Pick(4) == 0 ? 1 + Pick(40) : 1 + Pick(20);
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Pick(10));
    if (Pick(6) == 0) digits.insert(0, static_cast<std::size_t>(Pick(4)), '0');
    if (Pick(10) == 0) digits.append(static_cast<std::size_t>(Pick(6)), '0');
    if (Pick(200) == 0) digits.assign(digits.size(), '0');
    // Split into integer and fraction digits; either may be empty.
    const int point = Pick(static_cast<int>(digits.size()) + 2) - 1;  // -1: no point
    std::string whole = digits, fraction;
    if (point >= 0) {
      whole = digits.substr(0, static_cast<std::size_t>(point));
      fraction = digits.substr(static_cast<std::size_t>(point));
      d.Text += whole + "." + fraction;
    } else {
      d.Text += digits;
    }
    d.Digits = digits;
    d.Scale = -static_cast<int>(fraction.size());
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && (Pick(3) != 0 || d.Scale < -38)) {
      const int natural = static_cast<int>(whole.size()) - 1 - static_cast<int>(first);
      const int wanted = Pick(80) - 40;  // the leading digit's power of ten
      const int exponent = wanted - natural;
      d.Text += Pick(2) ? 'e' : 'E';
      if (exponent < 0) {
        d.Text += '-';
      } else if (Pick(3) == 0) {
        d.Text += '+';
      }
      if (Pick(8) == 0) d.Text += '0';
      d.Text += std::to_string(exponent < 0 ? -exponent : exponent);
      d.Scale += exponent;
    }
    return d;
  }

  // A number from 0 to n - 1, the same on every platform.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  std::uint64_t Bits() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

struct SweepCounts {
  int Texts = 0;
  int Zeros = 0;
  int Overflows = 0;
  int Mismatches = 0;
};

SweepCounts SweepTexts(std::uint64_t seed, int count) {
  TextMaker maker(seed);
  SweepCounts n;
  for (int i = 0; i < count; ++i) {
    const DecimalNumber d = maker.Next();
    ++n.Texts;
    const std::optional<Real48> want = ReferenceToReal(d);
    if (!want) {
      ++n.Overflows;
      bool threw = false;
      try {
        ToReal(d.Text);
      } catch (const RealOverflow&) {
        threw = true;
      }
      if (!threw) {
        ADD_FAILURE() << "\"" << d.Text << "\" should overflow";
        if (++n.Mismatches > 20) break;
      }
      continue;
    }
    const Real48 got = ToReal(d.Text);
    if (want->IsZero()) ++n.Zeros;
    if (Hex(got) != Hex(*want)) {
      ADD_FAILURE() << "ToReal(\"" << d.Text << "\") gave " << Hex(got) << ", want " << Hex(*want);
      if (++n.Mismatches > 20) break;
      continue;
    }
    const int decimals = i % 8 == 0 ? maker.Pick(22) : 2;
    const std::string text = RealText(got, 1, decimals);
    const std::string want_text = ReferenceText(got, decimals);
    if (text != want_text) {
      ADD_FAILURE() << "RealText(" << Hex(got) << " from \"" << d.Text << "\", 1, " << decimals
                    << ") gave " << text << ", want " << want_text;
      if (++n.Mismatches > 20) break;
    }
  }
  return n;
}

// The first 20 000 texts of the sequence run every time; the long sweep
// (--gtest_also_run_disabled_tests --gtest_filter='*LongSweep*') goes on to
// a million.
constexpr std::uint64_t kSweepSeed = 20240601;

TEST(Real48Sweep, ToRealAndRealTextAgreeWithExactArithmetic) {
  const SweepCounts n = SweepTexts(kSweepSeed, 20000);
  EXPECT_EQ(n.Mismatches, 0);
  EXPECT_EQ(n.Texts, 20000);
  // The sweep must reach both ends of the range, not only its middle.
  EXPECT_GT(n.Zeros, 100);
  EXPECT_GT(n.Overflows, 100);
}

TEST(Real48Sweep, DISABLED_LongSweep) {
  const SweepCounts n = SweepTexts(kSweepSeed, 1000000);
  EXPECT_EQ(n.Mismatches, 0);
  std::printf("%d texts, %d stored as 0, %d too large\n", n.Texts, n.Zeros, n.Overflows);
}

// Texts that are the exact decimals of binary fractions sit on the rounding
// boundaries that random decimals almost never hit.
TEST(Real48Sweep, ExactBinaryTextsRoundAtTheBoundaries) {
  TextMaker maker(99);
  int mismatches = 0;
  for (int i = 0; i < 5000 && mismatches < 20; ++i) {
    // sig * 2^exp with sig of 41 to 66 bits whose low bits are boundary patterns.
    std::uint64_t sig = maker.Bits() | (std::uint64_t{1} << 63);
    switch (maker.Pick(5)) {
      case 0:
        sig = (sig & ~std::uint64_t{0xFFFFFF}) | 0x800000;
        break;  // halfway
      case 1:
        sig = (sig & ~std::uint64_t{0xFFFFFF}) | 0x7FFFFF;
        break;  // just below
      case 2:
        sig |= 0xFFFFFFFFFFull;
        break;  // carries
      case 3:
        sig = (sig & ~std::uint64_t{0xFFFFFF}) | 0x800000 | (std::uint64_t{1} << 24);
        break;
      default:
        break;
    }
    BigNum n = BigNum::Of(sig);
    n.Mul(2, maker.Pick(2));          // a 65th bit: ties between 64-bit neighbours
    int exp = maker.Pick(250) - 200;  // value = n * 2^exp
    DecimalNumber d;
    d.Negative = maker.Pick(2) == 1;
    if (exp >= 0) {
      n.Shl(exp);
      d.Digits = n.Decimal();
    } else {
      for (int k = 0; k < -exp; ++k) n.Mul(5);  // n * 2^-k = n * 5^k / 10^k
      d.Digits = n.Decimal();
      d.Scale = exp;
    }
    std::string digits = d.Digits;
    if (d.Scale < 0 && static_cast<int>(digits.size()) <= -d.Scale) {
      digits.insert(0, static_cast<std::size_t>(-d.Scale) - digits.size() + 1, '0');
    }
    const std::size_t point = digits.size() - static_cast<std::size_t>(-d.Scale);
    d.Text = (d.Negative ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
    const std::optional<Real48> want = ReferenceToReal(d);
    if (!want) continue;
    const Real48 got = ToReal(d.Text);
    if (Hex(got) != Hex(*want)) {
      ++mismatches;
      ADD_FAILURE() << "ToReal(\"" << d.Text << "\") gave " << Hex(got) << ", want " << Hex(*want);
    }
  }
}

TEST(Real48Sweep, StoreRealAgreesWithTheReference) {
  TextMaker maker(314159);
  int mismatches = 0;
  for (int i = 0; i < 100000 && mismatches < 20; ++i) {
    Binary64 v{maker.Bits() | (std::uint64_t{1} << 63), maker.Pick(280) - 200};
    switch (maker.Pick(6)) {
      case 0:
        v.Sig = (v.Sig & ~std::uint64_t{0xFFFFFF}) | 0x800000;
        break;
      case 1:
        v.Sig = (v.Sig & ~std::uint64_t{0xFFFFFF}) | 0x7FFFFF;
        break;
      case 2:
        v.Sig |= 0xFFFFFFFFFFull;
        break;
      case 3:
        v.Sig &= ~std::uint64_t{0xFFFFFF};
        break;
      default:
        break;
    }
    const bool negative = maker.Pick(2) == 1;
    const ExtendedReal magnitude = Scale(ExtendedReal::FromUnsigned(v.Sig), v.Exp);
    const ExtendedReal x = negative ? -magnitude : magnitude;
    const std::optional<Real48> want = ReferenceStore(negative, v);
    if (!want) {
      bool threw = false;
      try {
        StoreReal(x);
      } catch (const RealOverflow&) {
        threw = true;
      }
      if (!threw) {
        ++mismatches;
        ADD_FAILURE() << std::hex << v.Sig << " * 2^" << std::dec << v.Exp << " should overflow";
      }
      continue;
    }
    const Real48 got = StoreReal(x);
    if (Hex(got) != Hex(*want)) {
      ++mismatches;
      ADD_FAILURE() << std::hex << v.Sig << " * 2^" << std::dec << v.Exp << ": got " << Hex(got)
                    << ", want " << Hex(*want);
    }
  }
}

}  // namespace
}  // namespace orv
