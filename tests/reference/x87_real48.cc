#include "reference/x87_real48.h"

#if ORV_X87_REFERENCE

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace orv::x87 {

namespace {

constexpr int kSignificandBits = kFractionBits + 1;  // the leading 1 and the fraction
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
constexpr std::uint8_t kSignMask = 0x80;
constexpr int kMaxExponent = 255;
constexpr int kMaxDecimalExponent = 4998;
constexpr int kMaxTextDigits = 18;

// Powers of ten that a long double holds exactly (5^27 < 2^64).
constexpr int kMaxExactPower = 27;
constexpr long double kPowersOfTen[kMaxExactPower + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
// At most this many digits make a whole number below 2^64.
constexpr std::size_t kMaxExactDigits = 19;

// An unsigned integer of any size, 32-bit limbs, least significant first.
class BigInt {
 public:
  explicit BigInt(std::uint64_t v = 0) {
    while (v != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }
  bool IsZero() const { return limbs_.empty(); }

  void MulAdd(std::uint32_t mul, std::uint32_t add) {
    std::uint64_t carry = add;
    for (std::uint32_t& limb : limbs_) {
      std::uint64_t t = std::uint64_t{limb} * mul + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }
  void MulPow(std::uint32_t base, int times) {
    for (int i = 0; i < times; ++i) MulAdd(base, 0);
  }
  void ShiftLeft(int bits) {
    if (IsZero() || bits == 0) return;
    const int whole = bits / 32, part = bits % 32;
    if (part != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        std::uint32_t next = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(whole), 0);
  }
  int BitLength() const {
    if (IsZero()) return 0;
    std::uint32_t top = limbs_.back();
    int bits = 0;
    while (top != 0) {
      ++bits;
      top >>= 1;
    }
    return static_cast<int>(limbs_.size() - 1) * 32 + bits;
  }
  bool Bit(int i) const {
    std::size_t limb = static_cast<std::size_t>(i / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1) != 0;
  }
  // True when any bit below bit i is set.
  bool AnyBelow(int i) const {
    for (int b = 0; b < i; ++b) {
      if (Bit(b)) return true;
    }
    return false;
  }
  // Bits [from, from + 64) as a number.
  std::uint64_t Bits64(int from) const {
    std::uint64_t v = 0;
    for (int b = 63; b >= 0; --b) v = (v << 1) | (Bit(from + b) ? 1 : 0);
    return v;
  }
  static int Compare(const BigInt& a, const BigInt& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  // *this -= b, with b not above *this.
  void Subtract(const BigInt& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t t = std::int64_t{limbs_[i]} - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0);
      borrow = t < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    Trim();
  }
  // Divides by d, returning the remainder.
  std::uint32_t DivSmall(std::uint32_t d) {
    std::uint64_t rem = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      std::uint64_t cur = (rem << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(cur / d);
      rem = cur % d;
    }
    Trim();
    return static_cast<std::uint32_t>(rem);
  }
  std::string Decimal() const {
    if (IsZero()) return "0";
    BigInt t = *this;
    std::string out;
    while (!t.IsZero()) {
      std::uint32_t chunk = t.DivSmall(1000000000);
      for (int i = 0; i < 9; ++i) {
        out.push_back(static_cast<char>('0' + chunk % 10));
        chunk /= 10;
      }
    }
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    std::reverse(out.begin(), out.end());
    return out;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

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
  r.Bytes[0] = static_cast<std::uint8_t>(e);
  for (int i = 0; i < 4; ++i) r.Bytes[1 + i] = static_cast<std::uint8_t>(f >> (8 * i));
  r.Bytes[5] = static_cast<std::uint8_t>((f >> 32) & 0x7F);
  if (negative) r.Bytes[5] |= kSignMask;
  return r;
}

// Rounds the integer n to 64 significant bits, ties to even, and returns the
// significand with the power of two it stands for (n ~ sig * 2^shift).
// `sticky` says whether bits below n's own were lost before.
std::pair<std::uint64_t, int> RoundTo64(const BigInt& n, bool sticky) {
  const int length = n.BitLength();
  if (length <= 64) {
    std::uint64_t v = n.Bits64(0);
    return {v << (64 - length), length - 64};
  }
  const int low = length - 64;
  std::uint64_t sig = n.Bits64(low);
  const bool half = n.Bit(low - 1);
  const bool rest = sticky || n.AnyBelow(low - 1);
  if (half && (rest || (sig & 1) != 0)) {
    if (++sig == 0) return {std::uint64_t{1} << 63, low + 1};
  }
  return {sig, low};
}

}  // namespace

long double RealValue(const Real48& r) {
  if (r.IsZero()) return 0.0L;
  std::uint64_t f = 0;
  for (int i = 4; i >= 1; --i) f = (f << 8) | r.Bytes[i];
  f |= std::uint64_t{r.Bytes[5] & 0x7Fu} << 32;
  long double v = std::ldexp(static_cast<long double>(kHiddenBit + f),
                             r.Bytes[0] - kExponentBias - kFractionBits);
  return (r.Bytes[5] & kSignMask) ? -v : v;
}

Real48 StoreReal(long double value) {
  if (std::isnan(value) || std::isinf(value)) throw RealOverflow();
  if (value == 0.0L) return Real48{};
  int exp = 0;
  long double m = std::frexp(std::fabs(value), &exp);  // m in [0.5, 1)
  auto sig = static_cast<std::uint64_t>(std::ldexp(m, 64));
  return Pack(value < 0, sig, exp - 64);
}

namespace {

// ToReal of the texts a report holds, such as 123.45: blanks, a sign, at
// most 19 digits with a point, no exponent. Both the digits and the power of
// ten are then exact long doubles, so one division rounds the exact value to
// a 64-bit significand, ties to even, as the long way does. Returns false for
// any other text.
bool ShortToReal(std::string_view s, Real48& out) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::uint64_t whole = 0;
  std::size_t digits = 0;  // counted from the first digit that is not 0
  int scale = 0;
  bool any = false, point = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (whole != 0 || c != '0') {
        if (++digits > kMaxExactDigits) return false;
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (point) --scale;
    } else if (c == '.' && !point) {
      any = point = true;
    } else {
      return false;
    }
  }
  if (!any || -scale > kMaxExactPower) return false;
  if (whole == 0) {
    out = Real48{};
    return true;
  }
  long double value = static_cast<long double>(whole) / kPowersOfTen[-scale];
  // The x87 extended format: the 64-bit significand with its leading bit,
  // then the sign and the exponent biased by 16383.
  std::uint64_t sig;
  std::uint16_t sign_exp;
  std::memcpy(&sig, &value, sizeof sig);
  std::memcpy(&sign_exp, reinterpret_cast<const char*>(&value) + sizeof sig, sizeof sign_exp);
  out = Pack(negative, sig, (sign_exp & 0x7FFF) - 16383 - 63);
  return true;
}

}  // namespace

Real48 ToReal(std::string_view s) {
  Real48 quick;
  if (ShortToReal(s, quick)) return quick;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  std::string digits;  // the mantissa's digits, leading zeros left out
  int scale = 0;       // value = digits * 10^scale
  bool any = false;
  for (; digit(i); ++i, any = true) {
    if (!(digits.empty() && s[i] == '0')) digits.push_back(s[i]);
  }
  if (i < n && s[i] == '.') {
    any = true;
    for (++i; digit(i); ++i) {
      if (!(digits.empty() && s[i] == '0')) digits.push_back(s[i]);
      --scale;
    }
  }
  if (!any) return Real48{};
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool exp_negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    if (!digit(i)) return Real48{};
    int exp = 0;
    for (; digit(i); ++i) {
      exp = exp * 10 + (s[i] - '0');
      if (exp > kMaxDecimalExponent) return Real48{};
    }
    scale += exp_negative ? -exp : exp;
  }
  if (i != n) return Real48{};
  if (digits.empty()) return Real48{};
  while (digits.back() == '0') {  // trailing zeros only scale
    digits.pop_back();
    ++scale;
  }

  // The leading digit stands for 10^lead. Beyond these bounds the result is
  // certain without computing it: 10^39 > 2^127, and 10^-41 < 2^-129.
  const int lead = static_cast<int>(digits.size()) - 1 + scale;
  if (lead >= 39) throw RealOverflow();
  if (lead < -41) return Real48{};

  BigInt num;
  for (char c : digits) num.MulAdd(10, static_cast<std::uint32_t>(c - '0'));
  std::pair<std::uint64_t, int> rounded;
  if (scale >= 0) {
    num.MulPow(10, scale);
    rounded = RoundTo64(num, false);
  } else {
    // q = floor(num * 2^shift / 10^-scale), with at least 66 bits.
    BigInt den(1);
    den.MulPow(10, -scale);
    const int shift = std::max(0, 66 + den.BitLength() - num.BitLength());
    num.ShiftLeft(shift);
    BigInt quotient;
    const int top = num.BitLength() - den.BitLength() + 1;
    for (int b = top; b >= 0; --b) {
      BigInt part = den;
      part.ShiftLeft(b);
      quotient.ShiftLeft(1);
      if (BigInt::Compare(num, part) >= 0) {
        num.Subtract(part);
        quotient.MulAdd(1, 1);
      }
    }
    rounded = RoundTo64(quotient, !num.IsZero());
    rounded.second -= shift;
  }
  return Pack(negative, rounded.first, rounded.second);
}

namespace {

// RealText for at most 2 decimals and a magnitude below 2^49 (< 10^15),
// straight from the binary value: there the 18-digit rounding never moves a
// value across the half of a last kept digit (the value's 40 significant bits
// keep it farther from every half than that rounding reaches), and halves
// themselves have at most 18 digits, so rounding the exact value half away
// from zero gives the same digits. Returns false outside that range.
bool ShortRealText(const Real48& r, int width, int decimals, std::string& out) {
  if (decimals < 0 || decimals > 2) return false;
  std::uint64_t q = 0;  // the magnitude in units of 10^-decimals, rounded
  if (!r.IsZero()) {
    std::uint64_t f = 0;
    for (int i = 4; i >= 1; --i) f = (f << 8) | r.Bytes[static_cast<std::size_t>(i)];
    f |= std::uint64_t{r.Bytes[5] & 0x7Fu} << 32;
    const int exp2 = r.Bytes[0] - kExponentBias - kFractionBits;  // value = n * 2^exp2
    if (exp2 > 9) return false;
    const std::uint64_t scaled = (kHiddenBit + f) * (decimals == 0 ? 1 : decimals == 1 ? 10 : 100);
    if (exp2 >= 0) {
      q = scaled << exp2;
    } else if (exp2 > -64) {
      const int k = -exp2;
      q = scaled >> k;
      if (((scaled >> (k - 1)) & 1) != 0) ++q;  // the dropped part is at least a half
    }
  }
  char digits[24];
  int n = 0;
  for (int i = 0; i < decimals; ++i, q /= 10) digits[n++] = static_cast<char>('0' + q % 10);
  if (decimals > 0) digits[n++] = '.';
  do {
    digits[n++] = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q != 0);
  if (r.IsNegative()) digits[n++] = '-';
  out.clear();
  if (n < width) out.assign(static_cast<std::size_t>(width - n), ' ');
  while (n > 0) out.push_back(digits[--n]);
  return true;
}

}  // namespace

std::string RealText(const Real48& r, int width, int decimals) {
  std::string text;
  if (ShortRealText(r, width, decimals, text)) return text;
  const int d = std::clamp(decimals, 0, kMaxTextDigits);
  std::string sig;  // significant digits; the value is 0.sig * 10^point
  int point = 0;
  if (!r.IsZero()) {
    std::uint64_t f = 0;
    for (int i = 4; i >= 1; --i) f = (f << 8) | r.Bytes[i];
    f |= std::uint64_t{r.Bytes[5] & 0x7Fu} << 32;
    BigInt n(kHiddenBit + f);
    const int exp2 = r.Bytes[0] - kExponentBias - kFractionBits;  // value = n * 2^exp2
    int exp10 = 0;
    if (exp2 >= 0) {
      n.ShiftLeft(exp2);
    } else {
      n.MulPow(5, -exp2);  // n * 2^-k = n * 5^k / 10^k
      exp10 = exp2;
    }
    sig = n.Decimal();
    point = static_cast<int>(sig.size()) + exp10;
    if (sig.size() > static_cast<std::size_t>(kMaxTextDigits)) {
      // Round to 18 significant digits, ties to even.
      const char first = sig[kMaxTextDigits];
      const bool rest = sig.find_first_not_of('0', kMaxTextDigits + 1) != std::string::npos;
      const bool odd = ((sig[kMaxTextDigits - 1] - '0') & 1) != 0;
      sig.resize(kMaxTextDigits);
      if (first > '5' || (first == '5' && (rest || odd))) {
        int k = kMaxTextDigits - 1;
        while (k >= 0 && sig[static_cast<std::size_t>(k)] == '9')
          sig[static_cast<std::size_t>(k--)] = '0';
        if (k < 0) {
          sig.insert(sig.begin(), '1');
          sig.pop_back();
          ++point;
        } else {
          ++sig[static_cast<std::size_t>(k)];
        }
      }
    }
  }

  // Keep the digits down to 10^-d; the first dropped digit rounds away from zero.
  const int keep = point + d;
  std::string kept;
  char dropped = '0';
  if (keep <= 0) {
    if (keep == 0 && !sig.empty()) dropped = sig[0];
  } else if (static_cast<std::size_t>(keep) < sig.size()) {
    kept = sig.substr(0, static_cast<std::size_t>(keep));
    dropped = sig[static_cast<std::size_t>(keep)];
  } else {
    kept = sig + std::string(static_cast<std::size_t>(keep) - sig.size(), '0');
  }
  if (dropped >= '5') {
    std::size_t k = kept.size();
    while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
    if (k == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[k - 1];
    }
  }
  if (kept.size() < static_cast<std::size_t>(d) + 1) {
    kept.insert(0, static_cast<std::size_t>(d) + 1 - kept.size(), '0');
  }
  std::string integer = kept.substr(0, kept.size() - static_cast<std::size_t>(d));
  const std::size_t nonzero = integer.find_first_not_of('0');
  integer = nonzero == std::string::npos ? "0" : integer.substr(nonzero);

  std::string out = r.IsNegative() ? "-" : "";
  out += integer;
  if (d > 0) {
    out.push_back('.');
    out += kept.substr(kept.size() - static_cast<std::size_t>(d));
  }
  if (out.size() < static_cast<std::size_t>(std::max(width, 0))) {
    out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
  }
  return out;
}

}  // namespace orv::x87

#endif  // ORV_X87_REFERENCE
