// An unsigned integer of up to kBigIntBits bits, held in place in 64-bit
// limbs, least significant first: the exact arithmetic behind the decimal
// conversions of the reals, where a few thousand bits always suffice (a
// number text keeps at most 768 significant digits; see real48_parse.cc).
//
// Every operation keeps the value within the capacity; going past it is a
// fault of the caller, caught by an assertion in debug builds.
//
// Example: BigInt(5).MulAdd(10, 3) holds 53; its BitLength() is 6.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

#include "numbers/uint128.h"

namespace orv {

inline constexpr int kBigIntBits = 3072;

// The largest powers of ten and of five that fit a 64-bit word: the steps in
// which the decimal arithmetic multiplies and divides.
inline constexpr int kMaxWordPow10 = 19;
inline constexpr std::uint64_t kTen19 = 10000000000000000000u;
inline constexpr int kMaxWordPow5 = 27;
inline constexpr std::uint64_t kFive27 = 7450580596923828125u;

class BigInt {
 public:
  static constexpr int kLimbBits = 64;
  static constexpr int kMaxLimbs = kBigIntBits / kLimbBits;

  constexpr BigInt() = default;
  constexpr explicit BigInt(std::uint64_t v) {
    if (v != 0) {
      limbs_[0] = v;
      size_ = 1;
    }
  }

  constexpr bool IsZero() const { return size_ == 0; }

  // *this = *this * mul + add.
  constexpr void MulAdd(std::uint64_t mul, std::uint64_t add) {
    std::uint64_t carry = add;
    for (int i = 0; i < size_; ++i) {
      const Uint128 p = MulWide(limbs_[i], mul);
      limbs_[i] = p.Lo + carry;
      carry = p.Hi + (limbs_[i] < carry ? 1 : 0);
    }
    if (carry != 0) Push(carry);
  }

  // *this *= 10^n.
  constexpr void MulPow10(int n) {
    for (; n >= kMaxWordPow10; n -= kMaxWordPow10) MulAdd(kTen19, 0);
    std::uint64_t rest = 1;
    for (; n > 0; --n) rest *= 10;
    if (rest != 1) MulAdd(rest, 0);
  }

  // *this *= 5^n.
  constexpr void MulPow5(int n) {
    for (; n >= kMaxWordPow5; n -= kMaxWordPow5) MulAdd(kFive27, 0);
    std::uint64_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    if (rest != 1) MulAdd(rest, 0);
  }

  constexpr void ShiftLeft(int bits) {
    if (IsZero() || bits == 0) return;
    const int whole = bits / kLimbBits, part = bits % kLimbBits;
    assert(size_ + whole + 1 <= kMaxLimbs);
    if (part != 0) {
      limbs_[size_] = 0;
      for (int i = size_; i > 0; --i) {
        limbs_[i] = (limbs_[i] << part) | (limbs_[i - 1] >> (kLimbBits - part));
      }
      limbs_[0] <<= part;
      ++size_;
    }
    if (whole != 0) {
      for (int i = size_ - 1; i >= 0; --i) limbs_[i + whole] = limbs_[i];
      for (int i = 0; i < whole; ++i) limbs_[i] = 0;
      size_ += whole;
    }
    Trim();
  }

  constexpr void ShiftRight(int bits) {
    const int whole = bits / kLimbBits, part = bits % kLimbBits;
    if (whole >= size_) {
      size_ = 0;
      return;
    }
    for (int i = 0; i + whole < size_; ++i) limbs_[i] = limbs_[i + whole];
    size_ -= whole;
    if (part != 0) {
      for (int i = 0; i + 1 < size_; ++i) {
        limbs_[i] = (limbs_[i] >> part) | (limbs_[i + 1] << (kLimbBits - part));
      }
      limbs_[size_ - 1] >>= part;
    }
    Trim();
  }

  constexpr int BitLength() const {
    if (IsZero()) return 0;
    return size_ * kLimbBits - std::countl_zero(limbs_[size_ - 1]);
  }

  // True when any of the bits below bit `n` is set.
  constexpr bool AnyBitBelow(int n) const {
    const int whole = n / kLimbBits, part = n % kLimbBits;
    for (int i = 0; i < whole && i < size_; ++i) {
      if (limbs_[i] != 0) return true;
    }
    return part != 0 && whole < size_ && (limbs_[whole] << (kLimbBits - part)) != 0;
  }

  // Bits [from, from + 64) as a number; bits past the top read as 0.
  constexpr std::uint64_t Bits64(int from) const {
    const int whole = from / kLimbBits, part = from % kLimbBits;
    std::uint64_t v = Limb(whole) >> part;
    if (part != 0) v |= Limb(whole + 1) << (kLimbBits - part);
    return v;
  }

  static constexpr int Compare(const BigInt& a, const BigInt& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // *this -= b, with b not above *this.
  constexpr void Subtract(const BigInt& b) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t sub = b.Limb(i);
      const std::uint64_t t = limbs_[i] - sub;
      const std::uint64_t next = (limbs_[i] < sub ? 1 : 0) + (t < borrow ? 1 : 0);
      limbs_[i] = t - borrow;
      borrow = next;
    }
    Trim();
  }

  // Divides by d (not 0) and returns the remainder.
  constexpr std::uint64_t DivSmall(std::uint64_t d) {
    std::uint64_t rem = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const QuotientRemainder qr = DivWide(rem, limbs_[i], d);
      limbs_[i] = qr.Quotient;
      rem = qr.Remainder;
    }
    Trim();
    return rem;
  }

 private:
  constexpr std::uint64_t Limb(int i) const { return i < size_ ? limbs_[i] : 0; }
  constexpr void Push(std::uint64_t limb) {
    assert(size_ < kMaxLimbs);
    limbs_[size_++] = limb;
  }
  constexpr void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint64_t, kMaxLimbs> limbs_{};
  int size_ = 0;
};

}  // namespace orv
