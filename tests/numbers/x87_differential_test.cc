// ExtendedReal and the conversions of the six-byte real held against the
// x87 hardware they replace: every operation on pseudo-random operands, and
// ToReal, RealText, StoreReal and RealValue against the long-double versions
// kept in tests/reference. Runs only where long double is the x87 format;
// elsewhere every test here is skipped.
//
// Each test runs ORV_DIFF_CASES cases (default 20000; a long run sets, say,
// ORV_DIFF_CASES=10000000) and prints how many it ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "numbers/big_int.h"
#include "numbers/extended_real.h"
#include "numbers/real48.h"
#include "numbers/uint128.h"
#include "reference/x87_real48.h"
#include "support/extended_real_print.h"
#include "support/real48_hex.h"

#if ORV_X87_REFERENCE
#include <cmath>
#endif

namespace orv {
namespace {

#if ORV_X87_REFERENCE

std::int64_t CasesPerTest() {
  const char* text = std::getenv("ORV_DIFF_CASES");
  if (text == nullptr || *text == '\0') return 20000;
  return std::strtoll(text, nullptr, 10);
}

// The ten bytes of an x87 value: the significand, then sign and exponent.
struct X87Bits {
  std::uint64_t Significand;
  std::uint16_t SignExponent;
};

X87Bits BitsOf(long double x) {
  unsigned char b[10];
  std::memcpy(b, &x, 10);
  X87Bits out{0, 0};
  for (int i = 7; i >= 0; --i) out.Significand = (out.Significand << 8) | b[i];
  out.SignExponent = static_cast<std::uint16_t>(b[8] | (b[9] << 8));
  return out;
}

long double Hardware(X87Bits bits) {
  unsigned char b[sizeof(long double)] = {};
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(bits.Significand >> (8 * i));
  b[8] = static_cast<unsigned char>(bits.SignExponent);
  b[9] = static_cast<unsigned char>(bits.SignExponent >> 8);
  long double x;
  std::memcpy(&x, b, sizeof x);
  return x;
}

ExtendedReal Soft(X87Bits bits) {
  return ExtendedReal::FromBits((bits.SignExponent & 0x8000) != 0, bits.SignExponent & 0x7FFF,
                                bits.Significand);
}

// An encoding that the format gives a number to (or the NaN): the leading
// bit set exactly when the exponent is not 0. The library's ldexp and frexp
// are not made for the others.
bool Canonical(X87Bits b) {
  return ((b.SignExponent & 0x7FFF) != 0) == ((b.Significand & ExtendedReal::kLeadingBit) != 0);
}

bool HardwareNaN(long double x) {
  const X87Bits b = BitsOf(x);
  return (b.SignExponent & 0x7FFF) == 0x7FFF && b.Significand != ExtendedReal::kLeadingBit;
}

// The same value in the same encoding, the sign of zeros included; any NaN
// matches any NaN.
bool Same(const ExtendedReal& got, long double want) {
  if (HardwareNaN(want)) return got.IsNaN();
  const X87Bits b = BitsOf(want);
  return got.Significand() == b.Significand && got.BiasedExponent() == (b.SignExponent & 0x7FFF) &&
         got.SignBit() == ((b.SignExponent & 0x8000) != 0);
}

std::string Show(X87Bits b) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", b.SignExponent,
                static_cast<unsigned long long>(b.Significand));
  return text;
}
std::string Show(long double x) { return Show(BitsOf(x)); }
std::string Show(const ExtendedReal& x) { return testing::PrintToString(x); }

// Counts cases and differences and reports the first few.
class Tally {
 public:
  explicit Tally(const char* what) : what_(what) {}
  ~Tally() {
    std::printf("%s: %lld cases, %lld differences\n", what_, static_cast<long long>(cases_),
                static_cast<long long>(differences_));
    EXPECT_EQ(differences_, 0) << what_;
  }
  void Case() { ++cases_; }
  void Difference(const std::string& text) {
    if (++differences_ <= 10) ADD_FAILURE() << what_ << ": " << text;
  }

 private:
  const char* what_;
  std::int64_t cases_ = 0;
  std::int64_t differences_ = 0;
};

// Operands of every kind the hardware distinguishes, as raw x87 bits.
class OperandMaker {
 public:
  explicit OperandMaker(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t Bits() { return rng_(); }
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  int Between(int low, int high) { return low + Pick(high - low + 1); }

  // A significand with its leading bit, in one of the patterns that sit at
  // or next to rounding boundaries.
  std::uint64_t Significand() {
    std::uint64_t sig = Bits() | ExtendedReal::kLeadingBit;
    const std::uint64_t low_mask = (std::uint64_t{1} << Between(1, 40)) - 1;
    switch (Pick(9)) {
      case 0:  // few significant bits: exact sums, products with ties
        return sig & ~(~std::uint64_t{0} >> Between(1, 63));
      case 1:  // a run of ones below: carries
        return sig | low_mask;
      case 2:  // a run of zeros below
        return (sig & ~low_mask) | ExtendedReal::kLeadingBit;
      case 3:  // the half of a lower place
        return (sig & ~low_mask) | ((low_mask >> 1) + 1);
      case 4:  // just above or below that half
        return Pick(2) ? ((sig & ~low_mask) | ((low_mask >> 1) + 1)) + 1
                       : ((sig & ~low_mask) | ((low_mask >> 1) + 1)) - 1;
      case 5:  // the six-byte real's boundary at bit 23
        return (sig & ~std::uint64_t{0xFFFFFF}) |
               (0x800000 + static_cast<std::uint64_t>(Between(-1, 1)));
      case 6:
        return ExtendedReal::kLeadingBit;
      default:
        return sig;
    }
  }

  // A biased exponent: anywhere, near either end, near 1, or in and around
  // the six-byte real's range (2^-129 to 2^127).
  int Exponent() {
    switch (Pick(6)) {
      case 0:
        return Pick(0x7FFF);
      case 1:
        return Between(1, 140);
      case 2:
        return Between(0x7FFE - 140, 0x7FFE);
      case 3:
        return ExtendedReal::kExponentBias + Between(-140, 140);
      default:
        return ExtendedReal::kExponentBias + Between(-70, 70);
    }
  }

  X87Bits Next() {
    const std::uint16_t sign = Pick(2) ? 0x8000 : 0;
    switch (Pick(16)) {
      case 0:  // raw bits, including encodings that are no number
        return {Bits(), static_cast<std::uint16_t>(Bits())};
      case 1:  // subnormals
        return {Significand() >> Between(1, 63), sign};
      case 2:  // zeros, infinities, the NaN, the ends of the range
        switch (Pick(6)) {
          case 0:
            return {0, sign};
          case 1:
            return {ExtendedReal::kLeadingBit, static_cast<std::uint16_t>(sign | 0x7FFF)};
          case 2:
            return {0xC000000000000000u, static_cast<std::uint16_t>(sign | 0x7FFF)};
          case 3:
            return {~std::uint64_t{0}, static_cast<std::uint16_t>(sign | 0x7FFE)};
          case 4:
            return {ExtendedReal::kLeadingBit, static_cast<std::uint16_t>(sign | 1)};
          default:
            return {1, sign};
        }
      default:
        return {Significand(), static_cast<std::uint16_t>(sign | Exponent())};
    }
  }

  // A second operand: independent, or close to the first in exponent so
  // that sums align, cancel and tie.
  X87Bits Partner(X87Bits first) {
    if (Pick(2) == 0) return Next();
    const int e = first.SignExponent & 0x7FFF;
    const int partner = std::clamp(e - Between(-3, 70), 1, 0x7FFE);
    std::uint64_t sig = Significand();
    if (Pick(4) == 0)
      sig = (first.Significand ^ (std::uint64_t{1} << Pick(64))) | ExtendedReal::kLeadingBit;
    const std::uint16_t sign = Pick(2) ? 0x8000 : 0;
    return {sig, static_cast<std::uint16_t>(sign | partner)};
  }

 private:
  std::mt19937_64 rng_;
};

// One binary operation on pairs of operands.
void CheckBinary(const char* what, std::uint64_t seed,
                 const std::function<ExtendedReal(const ExtendedReal&, const ExtendedReal&)>& soft,
                 const std::function<long double(long double, long double)>& hard) {
  OperandMaker maker(seed);
  Tally tally(what);
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    const X87Bits a = maker.Next();
    const X87Bits b = maker.Partner(a);
    const ExtendedReal got = soft(Soft(a), Soft(b));
    const long double want = hard(Hardware(a), Hardware(b));
    tally.Case();
    if (!Same(got, want)) {
      tally.Difference(Show(a) + ", " + Show(b) + ": got " + Show(got) + ", want " + Show(want));
    }
  }
}

TEST(X87Differential, Add) {
  CheckBinary(
      "a + b", 1, [](const ExtendedReal& a, const ExtendedReal& b) { return a + b; },
      [](long double a, long double b) { return a + b; });
}

TEST(X87Differential, Subtract) {
  CheckBinary(
      "a - b", 2, [](const ExtendedReal& a, const ExtendedReal& b) { return a - b; },
      [](long double a, long double b) { return a - b; });
}

TEST(X87Differential, Multiply) {
  CheckBinary(
      "a * b", 3, [](const ExtendedReal& a, const ExtendedReal& b) { return a * b; },
      [](long double a, long double b) { return a * b; });
}

TEST(X87Differential, Divide) {
  CheckBinary(
      "a / b", 4, [](const ExtendedReal& a, const ExtendedReal& b) { return a / b; },
      [](long double a, long double b) { return a / b; });
}

// Quotients that fall within a unit of the 65th bit of a half: a = b * (m +
// 1/2) cut to 64 bits, so that only the remainder's last bits decide.
TEST(X87Differential, DivideNextToHalfway) {
  OperandMaker maker(5);
  Tally tally("a / b next to halfway");
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    const std::uint64_t b = maker.Significand();
    const std::uint64_t m = maker.Bits() | ExtendedReal::kLeadingBit;
    // b * (2m + 1) has 128 or 129 bits; keep its top 64.
    Uint128 p = MulWide(b, m);  // b * m, then + b / 2 for the half
    const std::uint64_t half = b >> 1;
    p.Lo += half;
    if (p.Lo < half) ++p.Hi;
    std::uint64_t a = p.Hi >= ExtendedReal::kLeadingBit ? p.Hi : (p.Hi << 1) | (p.Lo >> 63);
    if (a != ~std::uint64_t{0}) a += static_cast<std::uint64_t>(maker.Pick(3)) - 1;  // wraps below
    const X87Bits x{a | ExtendedReal::kLeadingBit,
                    static_cast<std::uint16_t>(maker.Exponent() | (maker.Pick(2) ? 0x8000 : 0))};
    const X87Bits y{b, static_cast<std::uint16_t>(maker.Exponent())};
    const ExtendedReal got = Soft(x) / Soft(y);
    const long double want = Hardware(x) / Hardware(y);
    tally.Case();
    if (!Same(got, want)) {
      tally.Difference(Show(x) + " / " + Show(y) + ": got " + Show(got) + ", want " + Show(want));
    }
  }
}

TEST(X87Differential, Compare) {
  OperandMaker maker(6);
  Tally tally("comparisons");
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    const X87Bits a = maker.Next();
    X87Bits b = maker.Pick(8) == 0 ? a : maker.Partner(a);
    if (maker.Pick(16) == 0) b.SignExponent ^= 0x8000;  // -x, and -0 against 0
    const ExtendedReal x = Soft(a), y = Soft(b);
    const long double u = Hardware(a), v = Hardware(b);
    const bool got[] = {x<y, x <= y, x> y, x >= y, x == y, x != y};
    const bool want[] = {u<v, u <= v, u> v, u >= v, u == v, u != v};
    tally.Case();
    if (std::memcmp(got, want, sizeof got) != 0) {
      tally.Difference(Show(a) + " against " + Show(b));
    }
  }
}

TEST(X87Differential, ScaleByPowersOfTwo) {
  OperandMaker maker(7);
  Tally tally("Scale(x, n)");
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    const X87Bits a = maker.Next();
    const int e = a.SignExponent & 0x7FFF;
    int power;
    switch (maker.Pick(4)) {
      case 0:  // to just around the subnormals' and the zeros' edge
        power = 1 - e - maker.Between(-3, 70);
        break;
      case 1:  // to just around the largest exponent
        power = 0x7FFE - e + maker.Between(-3, 3);
        break;
      case 2:
        power = maker.Between(-40000, 40000);
        break;
      default:
        power = maker.Between(-70, 70);
        break;
    }
    if (!Canonical(a)) continue;
    const ExtendedReal got = Scale(Soft(a), power);
    const long double want = std::ldexp(Hardware(a), power);
    tally.Case();
    if (!Same(got, want)) {
      tally.Difference(Show(a) + " * 2^" + std::to_string(power) + ": got " + Show(got) +
                       ", want " + Show(want));
    }
  }
}

TEST(X87Differential, FromIntegersAndNegation) {
  OperandMaker maker(8);
  Tally tally("integers and -x");
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    const std::uint64_t bits = maker.Bits() >> maker.Pick(64);
    const std::int64_t v = static_cast<std::int64_t>(bits) * (maker.Pick(2) ? 1 : -1);
    tally.Case();
    if (!Same(ExtendedReal(v), static_cast<long double>(v))) {
      tally.Difference("integer " + std::to_string(v));
    }
    if (!Same(ExtendedReal::FromUnsigned(bits), static_cast<long double>(bits))) {
      tally.Difference("unsigned " + std::to_string(bits));
    }
    const X87Bits a = maker.Next();
    if (Canonical(a) && !Same(-Soft(a), -Hardware(a))) tally.Difference("-" + Show(a));
  }
  tally.Case();
  if (!Same(ExtendedReal(INT64_MIN), static_cast<long double>(INT64_MIN))) {
    tally.Difference("the smallest integer");
  }
}

// A six-byte real with its exponent byte anywhere, near either end, or
// where report values lie; its fraction in the boundary patterns.
Real48 RandomReal48(OperandMaker& maker) {
  Real48 r;
  const std::uint64_t f = maker.Significand() >> 24;
  switch (maker.Pick(4)) {
    case 0:
      r.Bytes[0] = static_cast<std::uint8_t>(maker.Pick(256));
      break;
    case 1:
      r.Bytes[0] =
          static_cast<std::uint8_t>(maker.Pick(2) ? maker.Between(0, 6) : maker.Between(249, 255));
      break;
    default:
      r.Bytes[0] = static_cast<std::uint8_t>(maker.Between(110, 170));
      break;
  }
  for (int i = 1; i <= 5; ++i)
    r.Bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(f >> (8 * (i - 1)));
  r.Bytes[5] = static_cast<std::uint8_t>((r.Bytes[5] & 0x7F) | (maker.Pick(2) ? 0x80 : 0));
  return r;
}

TEST(X87Differential, StoreAndReadBackSixByteReals) {
  OperandMaker maker(9);
  Tally tally("StoreReal and RealValue");
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    X87Bits a = maker.Next();
    if (maker.Pick(2) == 0) {  // in and around the six-byte range
      a.SignExponent = static_cast<std::uint16_t>(
          (a.SignExponent & 0x8000) | (ExtendedReal::kExponentBias + maker.Between(-132, 130)));
      a.Significand |= ExtendedReal::kLeadingBit;
    }
    if (!Canonical(a)) continue;
    const ExtendedReal x = Soft(a);
    std::string got, want;
    try {
      got = Hex(StoreReal(x));
    } catch (const RealOverflow&) {
      got = "overflow";
    }
    try {
      want = Hex(x87::StoreReal(Hardware(a)));
    } catch (const RealOverflow&) {
      want = "overflow";
    }
    tally.Case();
    if (got != want) tally.Difference("StoreReal(" + Show(a) + "): got " + got + ", want " + want);

    const Real48 r = RandomReal48(maker);
    if (!Same(RealValue(r), x87::RealValue(r))) {
      tally.Difference("RealValue(" + Hex(r) + "): got " + Show(RealValue(r)) + ", want " +
                       Show(x87::RealValue(r)));
    }
  }
}

// Number texts of every form: report values, long and short mantissas with
// and without exponents up to the limits, exact binary fractions (which sit
// on the rounding boundaries) and their neighbours, texts past the digits a
// number keeps, and broken texts.
class NumberTextMaker {
 public:
  explicit NumberTextMaker(std::uint64_t seed) : maker_(seed) {}

  std::string Next() {
    std::string text;
    switch (maker_.Pick(10)) {
      case 0:
        text = Odd();
        break;
      case 1:
        text = Sign() + ExactBinary();
        break;
      case 2:
        text = Sign() + Long();
        break;
      case 3:
        text = Sign() + ReportValue();
        break;
      default:
        text = Sign() +
               Mantissa(maker_.Pick(4) == 0 ? maker_.Between(1, 60) : maker_.Between(1, 22)) +
               Exponent();
        break;
    }
    if (maker_.Pick(10) == 0) text.insert(0, static_cast<std::size_t>(maker_.Between(1, 3)), ' ');
    if (maker_.Pick(40) == 0 && !text.empty()) {  // one character changed
      static constexpr std::string_view kNoise = "0123456789.eE+- \t,x";
      text[static_cast<std::size_t>(maker_.Pick(static_cast<int>(text.size())))] =
          kNoise[static_cast<std::size_t>(maker_.Pick(static_cast<int>(kNoise.size())))];
    }
    return text;
  }

 private:
  std::string Digits(int count) {
    std::string d;
    for (int i = 0; i < count; ++i) d += static_cast<char>('0' + maker_.Pick(10));
    return d;
  }
  std::string Sign() {
    switch (maker_.Pick(4)) {
      case 0:
        return "-";
      case 1:
        return "+";
      default:
        return "";
    }
  }
  // Digits with the point anywhere, or none; leading and trailing zeros now and then.
  std::string Mantissa(int count) {
    std::string d = Digits(count);
    if (maker_.Pick(5) == 0) d.insert(0, static_cast<std::size_t>(maker_.Between(1, 30)), '0');
    if (maker_.Pick(5) == 0) d.append(static_cast<std::size_t>(maker_.Between(1, 30)), '0');
    const int point = maker_.Pick(static_cast<int>(d.size()) + 2) - 1;
    if (point >= 0) d.insert(static_cast<std::size_t>(point), ".");
    return d;
  }
  std::string Exponent() {
    if (maker_.Pick(3) == 0) return "";
    std::string e = maker_.Pick(2) ? "e" : "E";
    const int sign = maker_.Pick(3);
    if (sign == 1) e += '-';
    if (sign == 2) e += '+';
    if (maker_.Pick(10) == 0) e += "000";
    int value;
    switch (maker_.Pick(6)) {
      case 0:
        value = maker_.Between(4990, 5001);
        break;
      case 1:
        value = maker_.Between(0, 4999);
        break;
      default:
        value = maker_.Between(0, 60);
        break;
    }
    return e + std::to_string(value);
  }
  std::string ReportValue() {
    return std::to_string(maker_.Pick(2) ? maker_.Pick(1000) : maker_.Pick(10000000)) + "." +
           Digits(maker_.Between(0, 3));
  }
  // The exact decimal of sig * 2^exp (sig of up to 66 bits, on or beside a
  // tie of the 64-bit rounding or the six-byte store), perhaps one unit of
  // its last digit off.
  std::string ExactBinary() {
    std::uint64_t sig = maker_.Significand();
    BigInt n(sig);
    n.MulAdd(2, static_cast<std::uint64_t>(maker_.Pick(2)));
    int exp = maker_.Between(-200, 70);
    int scale = 0;
    if (exp >= 0) {
      n.ShiftLeft(exp);
    } else {
      n.MulPow5(-exp);
      scale = exp;
    }
    std::string digits;
    while (!n.IsZero()) digits.insert(digits.begin(), static_cast<char>('0' + n.DivSmall(10)));
    if (maker_.Pick(4) == 0) {  // a unit of the last digit up or down
      std::size_t k = digits.size();
      if (maker_.Pick(2)) {
        while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
        if (k == 0)
          digits.insert(digits.begin(), '1');
        else
          ++digits[k - 1];
      } else {
        while (k > 0 && digits[k - 1] == '0') digits[--k] = '9';
        if (k > 0) --digits[k - 1];
      }
    }
    if (scale == 0) return digits + (maker_.Pick(2) ? "" : ".0");
    if (maker_.Pick(3) == 0) return digits + "e" + std::to_string(scale);
    if (static_cast<int>(digits.size()) <= -scale) {
      digits.insert(0, static_cast<std::size_t>(-scale) - digits.size() + 1, '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(-scale), ".");
    return digits;
  }
  // More significant digits than a number keeps: an exact tie continued by
  // zeros and perhaps a 1 far down, or just many random digits.
  std::string Long() {
    std::string t = ExactBinary();
    if (t.find('e') != std::string::npos) t = t.substr(0, t.find('e'));
    if (t.find('.') == std::string::npos) t += '.';
    t.append(static_cast<std::size_t>(maker_.Between(700, 1100)), '0');
    if (maker_.Pick(2)) t += '1';
    if (maker_.Pick(3) == 0)
      t = Digits(maker_.Between(700, 1200)) + "e-" + std::to_string(maker_.Between(680, 1240));
    return t;
  }
  std::string Odd() {
    static constexpr std::string_view kOdd[] = {"",
                                                "-",
                                                "+",
                                                ".",
                                                "-.",
                                                "5.",
                                                ".5",
                                                "-0",
                                                "+0.",
                                                "1e4931",
                                                "1e-4960",
                                                "1e4998",
                                                "1e-4998",
                                                "1e4999",
                                                "0e4999",
                                                "e5",
                                                "1e",
                                                "1e+",
                                                "1e-",
                                                " 1",
                                                "1 ",
                                                "\t1",
                                                "0x10",
                                                "inf",
                                                "nan",
                                                "1,5",
                                                "1.2.3",
                                                "--1",
                                                "1e5.0",
                                                "00012.50e-1",
                                                "1E+05",
                                                "-.5e1",
                                                "1e39",
                                                "1e38",
                                                "1e-41",
                                                "1e-42",
                                                "170141183460391860479231967448702910464",
                                                "170141183460314489226776631181521715200",
                                                "2.9387358770557187e-39",
                                                "2.938735877055718e-39"};
    return std::string(
        kOdd[static_cast<std::size_t>(maker_.Pick(static_cast<int>(std::size(kOdd))))]);
  }

  OperandMaker maker_;
};

TEST(X87Differential, ToRealMatchesTheLongDoubleVersion) {
  NumberTextMaker texts(10);
  Tally tally("ToReal");
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    const std::string text = texts.Next();
    std::string got, want;
    try {
      got = Hex(ToReal(text));
    } catch (const RealOverflow&) {
      got = "overflow";
    }
    try {
      want = Hex(x87::ToReal(text));
    } catch (const RealOverflow&) {
      want = "overflow";
    }
    tally.Case();
    if (got != want) tally.Difference("ToReal(\"" + text + "\"): got " + got + ", want " + want);
  }
}

// The short forms that ToReal reads in 64-bit words, digits and a point:
// every text of 4 digits before the point and 2 after, then random whole
// numbers of up to 19 digits with up to 19 decimals, some of them next to a
// rounding boundary (the decimal of a 41-bit binary fraction, a unit or two
// of its last digit off).
TEST(X87Differential, ShortFormsMatchTheLongDoubleVersion) {
  OperandMaker maker(14);
  Tally tally("ToReal of short forms");
  auto check = [&](const std::string& text) {
    const std::string got = Hex(ToReal(text));
    const std::string want = Hex(x87::ToReal(text));
    tally.Case();
    if (got != want) tally.Difference("ToReal(\"" + text + "\"): got " + got + ", want " + want);
  };
  auto text_of = [](std::uint64_t whole, int decimals) {
    std::string digits = std::to_string(whole);
    if (static_cast<int>(digits.size()) <= decimals) {
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return digits;
  };
  for (std::uint64_t whole = 0; whole < 1000000; ++whole) check(text_of(whole, 2));
  constexpr std::uint64_t kTen19 = 10000000000000000000u;
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    const int decimals = maker.Between(0, 19);
    std::uint64_t whole = maker.Bits() >> maker.Between(0, 63);
    if (maker.Pick(2) == 0) {
      // sig * 2^-k for a 41-bit sig: exact in k decimals, scaled to fit 19 digits.
      const int k = std::min(decimals, 19);
      BigInt exact(maker.Significand() >> 23);
      exact.MulPow5(k);
      const int excess = std::max(0, exact.BitLength() - 63);
      whole = exact.Bits64(excess) + static_cast<std::uint64_t>(maker.Between(-2, 2));
    }
    if (whole >= kTen19) whole -= kTen19;
    check((maker.Pick(3) == 0 ? "-" : "") + text_of(whole, decimals));
  }
}

TEST(X87Differential, RealTextMatchesTheLongDoubleVersion) {
  OperandMaker maker(11);
  NumberTextMaker texts(12);
  Tally tally("RealText");
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    Real48 r = RandomReal48(maker);
    if (maker.Pick(2) == 0) {  // a value as a report writes it
      try {
        r = ToReal(texts.Next());
      } catch (const RealOverflow&) {
      }
    }
    const int width = maker.Pick(8) == 0 ? maker.Between(-2, 40) : maker.Between(0, 3);
    const int decimals = maker.Pick(2) == 0 ? 2 : maker.Between(-2, 25);
    const std::string got = RealText(r, width, decimals);
    const std::string want = x87::RealText(r, width, decimals);
    tally.Case();
    if (got != want) {
      tally.Difference("RealText(" + Hex(r) + ", " + std::to_string(width) + ", " +
                       std::to_string(decimals) + "): got \"" + got + "\", want \"" + want + "\"");
    }
  }
}

// Two decimals of values whose hundredths lie next to a half, where the
// shortcut for two decimals must give way to the digits: an odd number of
// half hundredths, moved by a few units of the last stored bit either way,
// up to and past 2^40.
TEST(X87Differential, TwoDecimalsNextToHalfHundredths) {
  OperandMaker maker(13);
  Tally tally("RealText next to half hundredths");
  for (std::int64_t i = 0, n = CasesPerTest(); i < n; ++i) {
    const int digits = maker.Between(1, 15);
    std::uint64_t halves = 1;
    for (int d = 0; d < digits; ++d)
      halves = halves * 10 + static_cast<std::uint64_t>(maker.Pick(10));
    halves |= 1;
    Real48 r = StoreReal(ExtendedReal::FromUnsigned(halves) / ExtendedReal(200));
    // A move of up to 40 units of the lowest fraction byte, carried through.
    const int move = maker.Between(-40, 40);
    std::uint64_t f = r.Fraction() + static_cast<std::uint64_t>(static_cast<std::int64_t>(move));
    f &= kHiddenBit - 1;
    for (int b = 1; b < kSignByte; ++b, f >>= 8)
      r.Bytes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(f);
    r.Bytes[kSignByte] =
        static_cast<std::uint8_t>((f & 0x7F) | (maker.Pick(2) == 0 ? kSignMask : 0));
    const std::string got = RealText(r, 1, 2);
    const std::string want = x87::RealText(r, 1, 2);
    tally.Case();
    if (got != want) {
      tally.Difference("RealText(" + Hex(r) + ", 1, 2): got \"" + got + "\", want \"" + want +
                       "\"");
    }
  }
}

// The constants of the section formulas are the literals they replace.
TEST(X87Differential, ConstantsOfTheFormulas) {
  EXPECT_TRUE(Same(ExtendedReal(18) / ExtendedReal(10), 1.8L));
  EXPECT_TRUE(Same(ExtendedReal(1) / ExtendedReal(2), 0.5L));
  EXPECT_TRUE(Same(ExtendedReal(15234) / ExtendedReal(10), 1523.40L));
  EXPECT_TRUE(Same(ExtendedReal(772) / ExtendedReal(10), 77.2L));
  EXPECT_TRUE(Same(ExtendedReal(1000), 1000.0L));
}

#else

TEST(X87Differential, NeedsTheX87Format) {
  GTEST_SKIP() << "long double is not the x87 extended format here";
}

#endif

}  // namespace
}  // namespace orv
