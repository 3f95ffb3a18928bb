#include "numbers/real48.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "numbers/big_int.h"
#include "numbers/uint128.h"

namespace orv {

namespace {

constexpr int kSignificandBits = kFractionBits + 1;  // the leading 1 and the fraction
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
constexpr std::uint8_t kSignMask = 0x80;
constexpr int kMaxExponent = 255;
constexpr int kMaxDecimalExponent = 4998;
constexpr int kMaxTextDigits = 18;
// An ExtendedReal's biased exponent for a significand unit of 2^0.
constexpr int kUnitExponent = ExtendedReal::kExponentBias + 63;

// The fraction bits of a stored real, and the power of two of its unit:
// the value is (kHiddenBit + fraction) * 2^exponent.
std::uint64_t FractionOf(const Real48& r) {
  std::uint64_t f = 0;
  for (int i = 4; i >= 1; --i) f = (f << 8) | r.bytes[static_cast<std::size_t>(i)];
  return f | (std::uint64_t{r.bytes[5] & 0x7Fu} << 32);
}
int UnitExponentOf(const Real48& r) { return r.bytes[0] - kExponentBias - kFractionBits; }

// Packs sign, a 64-bit significand with its top bit set, and a binary
// exponent (value = sig * 2^exp) by the store rule.
Real48 Pack(bool negative, std::uint64_t sig, int exp) {
  constexpr int kDropped = 64 - kSignificandBits;
  std::uint64_t kept = sig >> kDropped;
  if (((sig >> (kDropped - 1)) & 1) != 0) ++kept;  // the first dropped bit decides
  exp += kDropped;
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
  r.bytes[0] = static_cast<std::uint8_t>(e);
  for (int i = 0; i < 4; ++i) r.bytes[1 + i] = static_cast<std::uint8_t>(f >> (8 * i));
  r.bytes[5] = static_cast<std::uint8_t>((f >> 32) & 0x7F);
  if (negative) r.bytes[5] |= kSignMask;
  return r;
}

}  // namespace

ExtendedReal RealValue(const Real48& r) {
  if (r.IsZero()) return ExtendedReal();
  // The 40 significand bits at the top of 64.
  const std::uint64_t sig = (kHiddenBit + FractionOf(r)) << (64 - kSignificandBits);
  return ExtendedReal::FromBits((r.bytes[5] & kSignMask) != 0,
                                UnitExponentOf(r) - (64 - kSignificandBits) + kUnitExponent, sig);
}

Real48 StoreReal(const ExtendedReal& value) {
  if (value.IsNaN() || value.IsInfinite()) throw RealOverflow();
  if (value.IsZero()) return Real48{};
  std::uint64_t sig = value.Significand();
  const int shift = std::countl_zero(sig);  // subnormals have leading zeros
  sig <<= shift;
  const int exp = std::max(value.BiasedExponent(), 1) - kUnitExponent - shift;
  return Pack(value.SignBit(), sig, exp);
}

// ---------------------------------------------------------------------------
// ToReal

namespace {

// A number text keeps at most this many significant digits; any non-zero
// digit after them stands as one digit 1 just past them. The rounding
// boundaries of the values that can be stored (between 10^-42 and 10^39)
// have fewer than 250 significant digits, so no text crosses one that way.
constexpr int kMaxSignificantDigits = 768;
// At most this many digits make a whole number below 2^64.
constexpr int kMaxExactDigits = 19;
// Powers of ten that an ExtendedReal holds exactly (5^27 < 2^64).
constexpr int kMaxExactPower = 27;

constexpr std::array<ExtendedReal, kMaxExactPower + 1> kPowersOfTen = [] {
  std::array<ExtendedReal, kMaxExactPower + 1> powers{};
  std::uint64_t five = 1;  // 10^k = 5^k * 2^k
  for (int k = 0; k <= kMaxExactPower; ++k) {
    const int shift = std::countl_zero(five);
    powers[static_cast<std::size_t>(k)] =
        ExtendedReal::FromBits(false, k - shift + kUnitExponent, five << shift);
    five *= 5;
  }
  return powers;
}();

// A number text as read: value = digits * 10^scale, the digits without
// leading or trailing zeros.
struct NumberText {
  bool negative = false;
  int count = 0;
  std::uint8_t digits[kMaxSignificantDigits + 1];
  int scale = 0;
  std::uint64_t whole = 0;  // the digits as a number, while count <= kMaxExactDigits
};

// Reads s by the grammar of ToReal; false when it is not a number.
bool ReadNumber(std::string_view s, NumberText& number) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto is_digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
  while (i < n && s[i] == ' ') ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) number.negative = s[i++] == '-';

  // Counted in locals, which stores into the digits cannot touch.
  int count = 0, scale = 0;
  std::uint64_t whole = 0;
  int zeros = 0;         // zeros after a significant digit, kept back until one follows
  bool dropped = false;  // a non-zero digit past the kept ones
  auto keep = [&](int d) {
    if (count < kMaxSignificantDigits) {
      number.digits[count++] = static_cast<std::uint8_t>(d);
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
    number.digits[count++] = 1;
    --scale;
  }
  number.count = count;
  number.scale = scale;
  number.whole = whole;
  return true;
}

// The bits of n * 2^exp rounded to an ExtendedReal: the top 128 bits, and
// whatever lies below them as the lowest bit.
ExtendedReal RoundBig(bool negative, const BigInt& n, int exp) {
  const int length = n.BitLength();
  const int from = std::max(0, length - 128);
  Uint128 top{n.Bits64(from + 64), n.Bits64(from)};
  if (n.AnyBitBelow(from)) top.lo |= 1;
  return ExtendedReal::Round(negative, top, exp + from);
}

// The exact value of the digits, rounded once.
ExtendedReal BigValue(const NumberText& number) {
  BigInt num;
  for (int i = 0; i < number.count;) {
    std::uint64_t chunk = 0, scale = 1;
    for (int k = 0; k < kMaxExactDigits && i < number.count; ++k, ++i) {
      chunk = chunk * 10 + number.digits[i];
      scale *= 10;
    }
    num.MulAdd(scale, chunk);
  }
  if (number.scale >= 0) {
    num.MulPow10(number.scale);
    return RoundBig(number.negative, num, 0);
  }
  // num / 10^k = q * 2^-shift with q = num * 2^shift / 10^k of 66 or 67
  // bits: the quotient bit by bit, the remainder as the lowest bit.
  BigInt den(1);
  den.MulPow10(-number.scale);
  const int shift = 66 + den.BitLength() - num.BitLength();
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
      if (b >= 64) {
        q.hi |= std::uint64_t{1} << (b - 64);
      } else {
        q.lo |= std::uint64_t{1} << b;
      }
    }
    den.ShiftRight(1);
  }
  if (!num.IsZero()) q.lo |= 1;
  return ExtendedReal::Round(number.negative, q, -shift);
}

}  // namespace

Real48 ToReal(std::string_view s) {
  NumberText number;
  if (!ReadNumber(s, number) || number.count == 0) return Real48{};
  // The leading digit stands for 10^lead. Beyond these bounds the result is
  // certain without computing it: 10^39 > 2^127, and 10^-41 < 2^-129.
  const int lead = number.count - 1 + number.scale;
  if (lead >= 39) throw RealOverflow();
  if (lead < -41) return Real48{};
  ExtendedReal value;
  if (number.count <= kMaxExactDigits && number.scale >= -kMaxExactPower &&
      number.scale <= kMaxExactPower) {
    // The digits and the power of ten are exact, so one operation rounds.
    const ExtendedReal whole = ExtendedReal::FromUnsigned(number.whole);
    const ExtendedReal& power = kPowersOfTen[static_cast<std::size_t>(std::abs(number.scale))];
    value = number.scale >= 0 ? whole * power : whole / power;
    if (number.negative) value = -value;
  } else {
    value = BigValue(number);
  }
  return StoreReal(value);
}

// ---------------------------------------------------------------------------
// RealText

namespace {

// The leading decimal digits of a value: 0.d1 d2 ... * 10^point, with
// `more` set when a non-zero digit follows the ones held.
struct DecimalDigits {
  char digit[kMaxTextDigits + 1];
  int count = 0;
  int point = 0;
  bool more = false;

  void Put(char c) {
    if (count <= kMaxTextDigits) {
      digit[count++] = c;
    } else {
      more = more || c != '0';
    }
  }
  char At(int i) const { return i >= 0 && i < count ? digit[i] : '0'; }
};

// The first 19 significant digits of (kHiddenBit + fraction) * 2^exp.
DecimalDigits ReadDigits(const Real48& r) {
  DecimalDigits out;
  if (r.IsZero()) return out;
  const std::uint64_t n = kHiddenBit + FractionOf(r);
  const int exp = UnitExponentOf(r);
  // Below 2^64 with at most 60 fraction bits, the whole part and the
  // fraction are words: the fraction gives a digit per multiplication by 10.
  constexpr int kMaxFractionBits = 60;
  constexpr int kMaxWholeShift = 64 - kSignificandBits;
  if (exp >= -kMaxFractionBits && exp <= kMaxWholeShift) {
    const int k = exp < 0 ? -exp : 0;
    std::uint64_t whole = exp < 0 ? n >> k : n << exp;
    const std::uint64_t mask = (std::uint64_t{1} << k) - 1;
    std::uint64_t fraction = n & mask;
    int count = 0, point = 0;  // in locals, which stores into the digits cannot touch
    bool more = false;
    if (whole != 0) {
      char reversed[20];
      int length = 0;
      for (; whole != 0; whole /= 10) reversed[length++] = static_cast<char>('0' + whole % 10);
      point = length;
      while (length > 0 && count <= kMaxTextDigits) out.digit[count++] = reversed[--length];
      more = length > 0 && reversed[0] != '0';  // a 20th digit
    } else {
      int d = 0;
      for (; d == 0; --point) {  // the zeros after the point
        fraction *= 10;
        d = static_cast<int>(fraction >> k);
        fraction &= mask;
      }
      ++point;
      out.digit[count++] = static_cast<char>('0' + d);
    }
    // Two digits a step while the fraction has room for a factor of 100.
    if (k <= 64 - 7) {
      while (fraction != 0 && count < kMaxTextDigits) {
        fraction *= 100;
        const int two = static_cast<int>(fraction >> k);
        fraction &= mask;
        out.digit[count++] = static_cast<char>('0' + two / 10);
        out.digit[count++] = static_cast<char>('0' + two % 10);
      }
    }
    while (fraction != 0 && count <= kMaxTextDigits) {
      fraction *= 10;
      out.digit[count++] = static_cast<char>('0' + (fraction >> k));
      fraction &= mask;
    }
    out.count = count;
    out.point = point;
    out.more = more || fraction != 0;
    return out;
  }
  // Otherwise the exact integer n * 2^exp, or n * 5^-exp * 10^exp, in full.
  BigInt m(n);
  int exp10 = 0;
  if (exp >= 0) {
    m.ShiftLeft(exp);
  } else {
    m.MulPow5(-exp);
    exp10 = exp;
  }
  constexpr std::uint64_t kTen19 = 10000000000000000000u;
  char text[160];  // n * 5^167 has 130 digits
  int start = sizeof text;
  while (!m.IsZero()) {
    std::uint64_t chunk = m.DivSmall(kTen19);
    for (int i = 0; i < 19; ++i, chunk /= 10) text[--start] = static_cast<char>('0' + chunk % 10);
  }
  while (text[start] == '0') ++start;
  out.point = static_cast<int>(sizeof text) - start + exp10;
  for (int i = start; i < static_cast<int>(sizeof text); ++i) out.Put(text[i]);
  return out;
}

// Cuts the digits to the first `keep` (none when keep is not above 0) and,
// when `round_up`, adds 1 to the last kept one, carrying to the left; a carry
// out of the first digit leaves the single digit 1 one place further up.
void CutDigits(DecimalDigits& d, int keep, bool round_up) {
  d.count = std::clamp(keep, 0, d.count);
  if (!round_up) return;
  int k = d.count;
  while (k > 0 && d.digit[k - 1] == '9') --k;  // the 9s become 0s, no longer held
  if (k == 0) {
    d.digit[0] = '1';
    d.count = 1;
    ++d.point;
  } else {
    ++d.digit[k - 1];
    d.count = k;
  }
}

}  // namespace

std::string RealText(const Real48& r, int width, int decimals) {
  const int places = std::clamp(decimals, 0, kMaxTextDigits);
  DecimalDigits d = ReadDigits(r);
  if (d.count > kMaxTextDigits) {
    // 18 significant digits, ties to even.
    const char first = d.digit[kMaxTextDigits];
    const bool odd = ((d.digit[kMaxTextDigits - 1] - '0') & 1) != 0;
    CutDigits(d, kMaxTextDigits, first > '5' || (first == '5' && (d.more || odd)));
  }
  // Down to 10^-places; the first dropped digit rounds away from zero.
  const int keep = d.point + places;
  CutDigits(d, keep, keep >= 0 && d.At(keep) >= '5');

  char text[1 + 40 + 1 + kMaxTextDigits];  // sign, below 2^127 with a carry, point, decimals
  int length = 0;
  if (r.IsNegative()) text[length++] = '-';
  if (d.point <= 0) text[length++] = '0';
  for (int i = 0; i < d.point; ++i) text[length++] = d.At(i);
  if (places > 0) {
    text[length++] = '.';
    for (int i = d.point; i < d.point + places; ++i) text[length++] = d.At(i);
  }
  if (length >= width) return std::string(text, static_cast<std::size_t>(length));
  std::string out(static_cast<std::size_t>(width - length), ' ');
  out.append(text, static_cast<std::size_t>(length));
  return out;
}

}  // namespace orv
