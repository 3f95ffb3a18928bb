// Formatting: a six-byte real as fixed-point text. The value's leading
// decimal digits come exactly from the word-size path when its whole part
// and fraction fit a 64-bit word each, from the big-integer path otherwise;
// both roundings then work on those digits.
#include <algorithm>
#include <array>
#include <cstring>

#include "numbers/big_int.h"
#include "numbers/real48.h"
#include "numbers/uint128.h"

namespace orv {

namespace {

constexpr int kMaxTextDigits = 18;
// The most decimal digits of a 64-bit word.
constexpr int kMaxWordDigits = 20;
// The word-size path: a unit exponent from -kMaxFractionBits (the fraction
// a word with room for a factor of 10) to kMaxWholeShift (the whole part
// still below 2^64).
constexpr int kMaxFractionBits = 60;
constexpr int kMaxWholeShift = kWordBits - kSignificandBits;
// A fraction of at most this many bits has room for a factor of 100 < 2^7,
// and gives two digits a multiplication.
constexpr int kMaxTwoDigitFractionBits = kWordBits - 7;
// Room for the digits of an exact value on the big-integer path: the most
// are those of n * 5^167, for the smallest reals, 130 of them.
constexpr int kMaxBigDigits = 160;
// The most digits before the point: below 2^127, with a carry.
constexpr int kMaxWholeDigits = 40;

// The leading decimal digits of a value: 0.d1 d2 ... * 10^Point, with
// More set when a non-zero digit follows the ones held.
struct DecimalDigits {
  char Digits[kMaxTextDigits + 1];
  int Count = 0;
  int Point = 0;
  bool More = false;

  void Put(char c) {
    if (Count <= kMaxTextDigits) {
      Digits[Count++] = c;
    } else {
      More = More || c != '0';
    }
  }
  char At(int i) const { return i >= 0 && i < Count ? Digits[i] : '0'; }
};

// The first 19 significant digits of n * 2^exp, with exp from
// -kMaxFractionBits to kMaxWholeShift: the whole part and the fraction are
// words, and the fraction gives a digit per multiplication by 10.
DecimalDigits WordDigits(std::uint64_t n, int exp) {
  DecimalDigits out;
  const int k = exp < 0 ? -exp : 0;
  std::uint64_t whole = exp < 0 ? n >> k : n << exp;
  const std::uint64_t mask = (std::uint64_t{1} << k) - 1;
  std::uint64_t fraction = n & mask;
  int count = 0, point = 0;  // in locals, which stores into the digits cannot touch
  bool more = false;
  if (whole != 0) {
    char reversed[kMaxWordDigits];
    int length = 0;
    for (; whole != 0; whole /= 10) reversed[length++] = static_cast<char>('0' + whole % 10);
    point = length;
    while (length > 0 && count <= kMaxTextDigits) out.Digits[count++] = reversed[--length];
    more = length > 0 && reversed[0] != '0';  // a 20th digit
  } else {
    int d = 0;
    for (; d == 0; --point) {  // the zeros after the point
      fraction *= 10;
      d = static_cast<int>(fraction >> k);
      fraction &= mask;
    }
    ++point;
    out.Digits[count++] = static_cast<char>('0' + d);
  }
  // Two digits a step while the fraction has room for a factor of 100.
  if (k <= kMaxTwoDigitFractionBits) {
    while (fraction != 0 && count < kMaxTextDigits) {
      fraction *= 100;
      const int two = static_cast<int>(fraction >> k);
      fraction &= mask;
      out.Digits[count++] = static_cast<char>('0' + two / 10);
      out.Digits[count++] = static_cast<char>('0' + two % 10);
    }
  }
  while (fraction != 0 && count <= kMaxTextDigits) {
    fraction *= 10;
    out.Digits[count++] = static_cast<char>('0' + (fraction >> k));
    fraction &= mask;
  }
  out.Count = count;
  out.Point = point;
  out.More = more || fraction != 0;
  return out;
}

// The first 19 significant digits of n * 2^exp for any exp: the exact
// integer n * 2^exp, or n * 5^-exp * 10^exp, written out in full.
DecimalDigits BigDigits(std::uint64_t n, int exp) {
  DecimalDigits out;
  BigInt m(n);
  int exp10 = 0;
  if (exp >= 0) {
    m.ShiftLeft(exp);
  } else {
    m.MulPow5(-exp);
    exp10 = exp;
  }
  char text[kMaxBigDigits];
  int start = sizeof text;
  while (!m.IsZero()) {
    std::uint64_t chunk = m.DivSmall(kTen19);
    for (int i = 0; i < kMaxWordPow10; ++i, chunk /= 10) {
      text[--start] = static_cast<char>('0' + chunk % 10);
    }
  }
  while (text[start] == '0') ++start;
  out.Point = static_cast<int>(sizeof text) - start + exp10;
  for (int i = start; i < static_cast<int>(sizeof text); ++i) out.Put(text[i]);
  return out;
}

// The first 19 significant digits of a stored real; none for 0.
DecimalDigits ReadDigits(const Real48& r) {
  if (r.IsZero()) return DecimalDigits();
  const std::uint64_t n = kHiddenBit + r.Fraction();
  const int exp = r.UnitExponent();
  if (exp >= -kMaxFractionBits && exp <= kMaxWholeShift) return WordDigits(n, exp);
  return BigDigits(n, exp);
}

// Cuts the digits to the first `keep` (none when keep is not above 0) and,
// when `round_up`, adds 1 to the last kept one, carrying to the left; a carry
// out of the first digit leaves the single digit 1 one place further up.
void CutDigits(DecimalDigits& d, int keep, bool round_up) {
  d.Count = std::clamp(keep, 0, d.Count);
  if (!round_up) return;
  int k = d.Count;
  while (k > 0 && d.Digits[k - 1] == '9') --k;  // the 9s become 0s, no longer held
  if (k == 0) {
    d.Digits[0] = '1';
    d.Count = 1;
    ++d.Point;
  } else {
    ++d.Digits[k - 1];
    d.Count = k;
  }
}

// The two-decimal shortcut: for a value below 2^40, the 18 significant
// digits the text is first rounded to lie within 5 * 10^-6 of the exact
// value, 5 * 10^-4 hundredths. So where the exact value's hundredths are
// further than 2^-9 from a half, rounding the exact value to hundredths
// gives what rounding those digits gives, and no digit has to be made.
// Writes the magnitude's hundredths to `hundredths`; false where the
// shortcut does not hold.
constexpr int kTwoDecimalMarginBits = 9;

bool ExactHundredths(const Real48& r, std::uint64_t& hundredths) {
  if (r.IsZero()) {
    hundredths = 0;
    return true;
  }
  const int exp = r.UnitExponent();
  if (exp > 0) return false;                                  // 2^40 or more
  const std::uint64_t m = (kHiddenBit + r.Fraction()) * 100;  // below 2^47
  const int k = -exp;                                         // the value's hundredths are m / 2^k
  if (k == 0) {
    hundredths = m;
    return true;
  }
  if (k > kSignificandBits + 7) {  // below a quarter of a hundredth
    hundredths = 0;
    return true;
  }
  const std::uint64_t half = std::uint64_t{1} << (k - 1);
  const std::uint64_t rest = m & ((half << 1) - 1);
  const std::uint64_t margin =
      k > kTwoDecimalMarginBits ? std::uint64_t{1} << (k - kTwoDecimalMarginBits) : 1;
  const std::uint64_t distance = rest > half ? rest - half : half - rest;
  if (distance < margin) return false;
  hundredths = (m >> k) + (rest > half ? 1 : 0);
  return true;
}

// The text of the shortcut: blanks, a sign, a whole part below 2^40 (13
// digits), the point and two decimals; wider texts add their blanks apart.
constexpr int kShortTextSize = 32;

// "00" to "99", a pair of characters for each number below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

}  // namespace

std::string RealText(const Real48& r, int width, int decimals) {
  const int places = std::clamp(decimals, 0, kMaxTextDigits);
  if (std::uint64_t hundredths = 0; places == 2 && ExactHundredths(r, hundredths)) {
    // Written from the end, two digits a step, the blanks in front as well
    // when they fit.
    char text[kShortTextSize];
    char* const end = text + sizeof text;
    char* p = end;
    auto put_pair = [&p](std::uint64_t two) {
      p -= 2;
      std::memcpy(p, kDigitPairs.data() + 2 * two, 2);
    };
    put_pair(hundredths % 100);
    hundredths /= 100;
    *--p = '.';
    for (; hundredths >= 100; hundredths /= 100) put_pair(hundredths % 100);
    if (hundredths >= 10) {
      put_pair(hundredths);
    } else {
      *--p = static_cast<char>('0' + hundredths);
    }
    if (r.IsNegative()) *--p = '-';
    const int size = static_cast<int>(end - p);
    if (width <= size) return std::string(p, end);
    if (width <= static_cast<int>(sizeof text)) {
      p -= width - size;
      std::memset(p, ' ', static_cast<std::size_t>(width - size));
      return std::string(p, end);
    }
    std::string out(static_cast<std::size_t>(width - size), ' ');
    out.append(p, end);
    return out;
  }
  DecimalDigits d = ReadDigits(r);
  if (d.Count > kMaxTextDigits) {
    // 18 significant digits, ties to even.
    const char first = d.Digits[kMaxTextDigits];
    const bool odd = ((d.Digits[kMaxTextDigits - 1] - '0') & 1) != 0;
    CutDigits(d, kMaxTextDigits, first > '5' || (first == '5' && (d.More || odd)));
  }
  // Down to 10^-places; the first dropped digit rounds away from zero.
  const int keep = d.Point + places;
  CutDigits(d, keep, keep >= 0 && d.At(keep) >= '5');

  char text[1 + kMaxWholeDigits + 1 + kMaxTextDigits];  // sign, whole part, point, decimals
  int length = 0;
  if (r.IsNegative()) text[length++] = '-';
  if (d.Point <= 0) text[length++] = '0';
  for (int i = 0; i < d.Point; ++i) text[length++] = d.At(i);
  if (places > 0) {
    text[length++] = '.';
    for (int i = d.Point; i < d.Point + places; ++i) text[length++] = d.At(i);
  }
  if (length >= width) return std::string(text, static_cast<std::size_t>(length));
  std::string out(static_cast<std::size_t>(width - length), ' ');
  out.append(text, static_cast<std::size_t>(length));
  return out;
}

}  // namespace orv
