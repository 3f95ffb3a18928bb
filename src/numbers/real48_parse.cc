// Parsing: a number text to a six-byte real. The digits are read once; a
// short text whose digits and power of ten are exact words takes one
// division in 64-bit words (or one ExtendedReal operation), any other the
// exact big-integer value, rounded once.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <utility>

#include "numbers/big_int.h"
#include "numbers/real48.h"
#include "numbers/uint128.h"

namespace orv {

namespace {

constexpr int kMaxDecimalExponent = 4998;
// A number text keeps at most this many significant digits; any non-zero
// digit after them stands as one digit 1 just past them. The rounding
// boundaries of the values that can be stored (between 10^-42 and 10^39)
// have fewer than 250 significant digits, so no text crosses one that way.
constexpr int kMaxSignificantDigits = 768;
// At most this many digits make a whole number below 2^64.
constexpr int kMaxExactDigits = kMaxWordPow10;
// Powers of ten that an ExtendedReal holds exactly (5^27 < 2^64).
constexpr int kMaxExactPower = kMaxWordPow5;
// Where the leading digit stands for 10^kOverflowPower or more, the value
// overflows (10^39 > 2^127); below 10^kZeroPower it is stored as 0
// (10^-41 < 2^-129).
constexpr int kOverflowPower = 39;
constexpr int kZeroPower = -41;
// The bits of a significand that ExtendedReal::Round takes with all below
// it gathered into its lowest bit.
constexpr int kRoundBits = 128;
// The least bits a quotient keeps for that rounding to be right.
constexpr int kQuotientBits = 66;

constexpr std::array<ExtendedReal, kMaxExactPower + 1> kPowersOfTen = [] {
  std::array<ExtendedReal, kMaxExactPower + 1> powers{};
  std::uint64_t five = 1;  // 10^k = 5^k * 2^k
  for (int k = 0; k <= kMaxExactPower; ++k) {
    const int shift = std::countl_zero(five);
    powers[static_cast<std::size_t>(k)] =
        ExtendedReal::FromBits(false, k - shift + ExtendedReal::kUnitExponent, five << shift);
    five *= 5;
  }
  return powers;
}();

// A number text as read: value = digits * 10^scale, the digits without
// leading or trailing zeros.
struct NumberText {
  bool Negative = false;
  int Count = 0;
  std::uint8_t Digits[kMaxSignificantDigits + 1];
  int Scale = 0;
  std::uint64_t Whole = 0;  // the digits as a number, while Count <= kMaxExactDigits
};

// Reads s by the grammar of ToReal; false when it is not a number.
bool ReadNumber(std::string_view s, NumberText& number) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto is_digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
  while (i < n && s[i] == ' ') ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) number.Negative = s[i++] == '-';

  // Counted in locals, which stores into the digits cannot touch.
  int count = 0, scale = 0;
  std::uint64_t whole = 0;
  int zeros = 0;         // zeros after a significant digit, kept back until one follows
  bool dropped = false;  // a non-zero digit past the kept ones
  auto keep = [&](int d) {
    if (count < kMaxSignificantDigits) {
      number.Digits[count++] = static_cast<std::uint8_t>(d);
      if (count <= kMaxExactDigits) whole = whole * 10 + static_cast<std::uint64_t>(d);
    } else {
      ++scale;
      dropped = dropped || d != 0;
    }
  };
  auto take = [&](char c) {
    if (c == '0') {
      if (count > 0) ++zeros;
      return;
    }
    for (; zeros > 0; --zeros) keep(0);
    keep(c - '0');
  };

  bool any = false;
  for (; is_digit(i); ++i, any = true) take(s[i]);
  if (i < n && s[i] == '.') {
    any = true;
    for (++i; is_digit(i); ++i) {
      take(s[i]);
      --scale;
    }
  }
  if (!any) return false;
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool exp_negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    if (!is_digit(i)) return false;
    int exp = 0;
    for (; is_digit(i); ++i) {
      exp = exp * 10 + (s[i] - '0');
      if (exp > kMaxDecimalExponent) return false;
    }
    scale += exp_negative ? -exp : exp;
  }
  if (i != n) return false;
  scale += zeros;  // trailing zeros only scale
  if (dropped) {
    number.Digits[count++] = 1;
    --scale;
  }
  number.Count = count;
  number.Scale = scale;
  number.Whole = whole;
  return true;
}

// The bits of n * 2^exp rounded to an ExtendedReal: the top kRoundBits bits,
// and whatever lies below them as the lowest bit.
ExtendedReal RoundBig(bool negative, const BigInt& n, int exp) {
  const int length = n.BitLength();
  const int from = std::max(0, length - kRoundBits);
  Uint128 top{n.Bits64(from + kWordBits), n.Bits64(from)};
  if (n.AnyBitBelow(from)) top.Lo |= 1;
  return ExtendedReal::Round(negative, top, exp + from);
}

// The exact value of the digits, rounded once.
ExtendedReal BigValue(const NumberText& number) {
  BigInt num;
  for (int i = 0; i < number.Count;) {
    std::uint64_t chunk = 0, scale = 1;
    for (int k = 0; k < kMaxExactDigits && i < number.Count; ++k, ++i) {
      chunk = chunk * 10 + number.Digits[i];
      scale *= 10;
    }
    num.MulAdd(scale, chunk);
  }
  if (number.Scale >= 0) {
    num.MulPow10(number.Scale);
    return RoundBig(number.Negative, num, 0);
  }
  // num / 10^k = q * 2^-shift with q = num * 2^shift / 10^k of 66 or 67
  // bits: the quotient bit by bit, the remainder as the lowest bit.
  BigInt den(1);
  den.MulPow10(-number.Scale);
  const int shift = kQuotientBits + den.BitLength() - num.BitLength();
  if (shift >= 0) {
    num.ShiftLeft(shift);
  } else {
    den.ShiftLeft(-shift);
  }
  const int top = num.BitLength() - den.BitLength();
  den.ShiftLeft(top);
  Uint128 q;
  for (int b = top; b >= 0; --b) {
    if (BigInt::Compare(num, den) >= 0) {
      num.Subtract(den);
      if (b >= kWordBits) {
        q.Hi |= std::uint64_t{1} << (b - kWordBits);
      } else {
        q.Lo |= std::uint64_t{1} << b;
      }
    }
    den.ShiftRight(1);
  }
  if (!num.IsZero()) q.Lo |= 1;
  return ExtendedReal::Round(number.Negative, q, -shift);
}

// The short-text path: blanks, an optional sign, and at most
// kMaxExactDigits digits with an optional point among or around them,
// nothing else. Its value is the whole number its digits make over
// 10^decimals, both exact, as ReadNumber's digits and scale are after it
// drops their zeros. A text of blanks, a sign and a point without a digit
// is 0 on either path.
enum class ShortForm { kNumber, kNoDigit, kOther };

ShortForm ReadShortNumber(std::string_view s, bool& negative, std::uint64_t& whole, int& decimals) {
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p != end && *p == ' ') ++p;
  negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
  // Past kMaxExactDigits digits the number wraps (unsigned), and the text
  // goes to the long path.
  std::uint64_t n = 0;
  const char* const first = p;
  for (; p != end && digit(*p) <= 9; ++p) n = n * 10 + digit(*p);
  int count = static_cast<int>(p - first);
  decimals = 0;
  if (p != end && *p == '.') {
    const char* const point = ++p;
    for (; p != end && digit(*p) <= 9; ++p) n = n * 10 + digit(*p);
    decimals = static_cast<int>(p - point);
    count += decimals;
  }
  whole = n;
  if (p != end || count > kMaxExactDigits) return ShortForm::kOther;
  return count == 0 ? ShortForm::kNoDigit : ShortForm::kNumber;
}

// The short path's quotients: whole / 10^decimals for a whole number other
// than 0, decimals from 1 to kMaxShortDecimals (5^decimals below 2^32),
// rounded to 64 bits, ties to even, then stored, all in 64-bit words; the
// same bits as the ExtendedReal division of the two exact values.
//
// whole = x * 2^-c with x's top bit set, so the value is
// (x * 2^32 / 5^d) * 2^(-32 - c - d). That quotient is long division in two
// steps, each a word divided by a constant: x / 5^d, of 32 to 62 bits, then
// 32 bits more, with the remainder r left. Shifted up s places (2 to 31) so
// that its top bit is set, it has 96 bits: the top 64 are the significand,
// the next (at least one) begin the rounding, which r != 0 completes.
//
// A tie cannot arise (a quotient that ends at all ends within 64 bits: it
// is whole / 5^d over a power of two), nor a carry out of the significand,
// but the rounding is written out whole, as ExtendedReal::Round does it.
constexpr int kMaxShortDecimals = 13;

constexpr std::uint64_t Pow5(int k) { return k == 0 ? 1 : 5 * Pow5(k - 1); }

template <int kDecimals>
Real48 StoreShortQuotient(bool negative, std::uint64_t whole) {
  constexpr std::uint64_t kDivisor = Pow5(kDecimals);
  static_assert(kDivisor >> kHalfBits == 0);
  const int c = std::countl_zero(whole);
  const std::uint64_t x = whole << c;
  const std::uint64_t top = x / kDivisor;
  const std::uint64_t r = x % kDivisor;
  const std::uint64_t next = (r << kHalfBits) / kDivisor;
  const bool rest = (r << kHalfBits) % kDivisor != 0;
  const int s = std::countl_zero(top);
  std::uint64_t sig = (top << s) | (next >> (kHalfBits - s));
  const std::uint64_t below = next << (kHalfBits + s);  // the half bit on top
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kWordBits - 1);
  int exp = -c - kDecimals - s;
  if (below > kHalf || (below == kHalf && (rest || (sig & 1) != 0))) {
    if (++sig == 0) {  // carried out of the significand
      sig = kHalf;
      ++exp;
    }
  }
  return StoreSignificand(negative, sig, exp);
}

using ShortQuotient = Real48 (*)(bool, std::uint64_t);

template <int... kDecimals>
constexpr std::array<ShortQuotient, sizeof...(kDecimals)> ShortQuotients(
    std::integer_sequence<int, kDecimals...>) {
  return {&StoreShortQuotient<kDecimals + 1>...};
}

// Index decimals - 1.
constexpr std::array<ShortQuotient, kMaxShortDecimals> kShortQuotients =
    ShortQuotients(std::make_integer_sequence<int, kMaxShortDecimals>());

}  // namespace

Real48 ToReal(std::string_view s) {
  bool negative = false;
  std::uint64_t whole = 0;
  int decimals = 0;
  switch (ReadShortNumber(s, negative, whole, decimals)) {
    case ShortForm::kNumber: {
      if (whole == 0) return Real48{};
      if (decimals == 0) {  // exact
        const int c = std::countl_zero(whole);
        return StoreSignificand(negative, whole << c, -c);
      }
      if (decimals == 2) return StoreShortQuotient<2>(negative, whole);  // the common form
      if (decimals <= kMaxShortDecimals) {
        return kShortQuotients[static_cast<std::size_t>(decimals - 1)](negative, whole);
      }
      const ExtendedReal value =
          ExtendedReal::FromUnsigned(whole) / kPowersOfTen[static_cast<std::size_t>(decimals)];
      return StoreReal(negative ? -value : value);
    }
    case ShortForm::kNoDigit:
      return Real48{};
    case ShortForm::kOther:
      break;
  }
  NumberText number;
  if (!ReadNumber(s, number) || number.Count == 0) return Real48{};
  // The leading digit stands for 10^lead. Beyond these bounds the result is
  // certain without computing it.
  const int lead = number.Count - 1 + number.Scale;
  if (lead >= kOverflowPower) throw RealOverflow();
  if (lead < kZeroPower) return Real48{};
  ExtendedReal value;
  if (number.Count <= kMaxExactDigits && number.Scale >= -kMaxExactPower &&
      number.Scale <= kMaxExactPower) {
    // The digits and the power of ten are exact, so one operation rounds.
    const ExtendedReal whole = ExtendedReal::FromUnsigned(number.Whole);
    const ExtendedReal& power = kPowersOfTen[static_cast<std::size_t>(std::abs(number.Scale))];
    value = number.Scale >= 0 ? whole * power : whole / power;
    if (number.Negative) value = -value;
  } else {
    value = BigValue(number);
  }
  return StoreReal(value);
}

}  // namespace orv
