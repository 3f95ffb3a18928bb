// Words found from separator bits: the blanks and TABs of up to 64
// characters of a line as the bits of one number, character 0 lowest, and
// the words' beginnings and ends from them. SplitWords and CopyWords are
// built of these; CopyWords is inline so that a caller's constant counts
// make its loops straight code.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace word_bits {

#if defined(__SSE2__)
// The blanks and TABs of the 16 characters from `in` on as the low 16 bits,
// character 0 lowest, by the processor's byte compares.
// With kTabsOnly, the TABs alone.
template <bool kTabsOnly = false>
std::uint64_t MarkBits16(const char* in) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i tabs = _mm_cmpeq_epi8(x, _mm_set1_epi8('\t'));
  const __m128i marks =
      kTabsOnly ? tabs : _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), tabs);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(marks));
}
#endif

// The blanks and TABs of the eight characters from `in` on as the low eight
// bits, character 0 lowest; for a little-endian machine only. A byte of zero
// marks a blank or a TAB. With kTabsOnly, the TABs alone.
template <bool kTabsOnly = false>
std::uint64_t MarkBits(const char* in) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  constexpr std::uint64_t kTabs = 0x0909090909090909ULL;
  const auto zero_bytes = [](std::uint64_t t) {  // 0x80 in every byte of t that is 0
    return ~(((t & kLow7) + kLow7) | t | kLow7);
  };
  std::uint64_t x;
  std::memcpy(&x, in, 8);
  const std::uint64_t tabs = zero_bytes(x ^ kTabs);
  const std::uint64_t marks = (kTabsOnly ? tabs : zero_bytes(x ^ kBlanks) | tabs) >> 7;
  // The low bit of each byte gathered into the top byte, byte 0 lowest.
  return (marks * 0x0102040810204080ULL) >> 56;
}

// The number of the lowest bit set in `bits`, which is not 0: the one
// instruction that finds it, without the test for 0 that std::countr_zero
// makes on a processor whose instruction leaves 0 undefined.
[[gnu::always_inline]] inline std::size_t LowestBit(std::uint64_t bits) {
#if defined(__GNUC__)
  // As unsigned: widened with no sign to carry.
  return static_cast<unsigned>(__builtin_ctzll(bits));
#else
  return static_cast<std::size_t>(std::countr_zero(bits));
#endif
}

// Words k, k + 1, ... before `last` of the 64 characters at `data`, from
// the bits of their word beginnings and ends (the n-th beginning and the
// n-th end make a word, each cut to 25 characters), as far as there are
// ends: a word that begins there and ends past them is left to the caller,
// its beginning left in `begins`. Gives the number of the word after the
// last one made.
[[gnu::always_inline]] inline std::size_t TakeWords(const char* data, std::uint64_t& begins,
                                                    std::uint64_t ends, std::size_t k,
                                                    std::size_t last, WordViews& words) {
  for (; ends != 0 && k < last; ++k) {
    const std::size_t begin = LowestBit(begins);
    const std::size_t length = LowestBit(ends) - begin;
    begins &= begins - 1;
    ends &= ends - 1;
    words.Items[k] =
        std::string_view(data + begin, length < kMaxWordLength ? length : kMaxWordLength);
  }
  return k;
}

// The blanks and TABs of 64 characters from `in` on (at most `n` of them)
// as bits, character 0 lowest; the bits past the n characters are set, as
// if blanks followed them.
// With kTabsOnly, the TABs alone (the bits past the n characters set all
// the same).
template <bool kTabsOnly = false>
[[gnu::always_inline]] inline std::uint64_t SeparatorBits(const char* in, std::size_t n) {
  const std::size_t end = n < 64 ? n : 64;
  std::uint64_t bits = 0;
  std::size_t i = 0;
  // Whole steps, then the last few characters as the step that ends where
  // they end, the marks of those before them shifted out: no byte past
  // `end` is read.
#if defined(__SSE2__)
  for (; i + 16 <= end; i += 16) bits |= MarkBits16<kTabsOnly>(in + i) << i;
  if (i < end && end >= 16) {
    bits |= (MarkBits16<kTabsOnly>(in + end - 16) >> (16 - (end - i))) << i;
    i = end;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= end; i += 8) bits |= MarkBits<kTabsOnly>(in + i) << i;
    if (i < end && end >= 8) {
      bits |= (MarkBits<kTabsOnly>(in + end - 8) >> (8 - (end - i))) << i;
      i = end;
    }
  }
  for (; i < end; ++i) {
    if (kTabsOnly ? in[i] == '\t' : IsBlankOrTab(in[i])) bits |= std::uint64_t{1} << i;
  }
  if (end < 64) bits |= ~std::uint64_t{0} << end;
  return bits;
}

// SeparatorBits and the TABs alone, for a line of fewer than 64
// characters, in one look at each of its bytes where the processor has the
// byte compares.
[[gnu::always_inline]] inline void ShortLineMarks(const char* in, std::size_t n,
                                                  std::uint64_t& separators, std::uint64_t& tabs) {
#if defined(__SSE2__)
  if (n >= 16) {
    std::uint64_t blank_bits = 0, tab_bits = 0;
    const auto mark = [&](std::size_t at, unsigned shift_out, std::size_t shift_in) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
      const auto blank =
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))));
      const auto tab =
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t'))));
      blank_bits |= std::uint64_t{blank >> shift_out} << shift_in;
      tab_bits |= std::uint64_t{tab >> shift_out} << shift_in;
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) mark(i, 0, i);
    if (i < n) mark(n - 16, static_cast<unsigned>(16 - (n - i)), i);
    separators = blank_bits | tab_bits | (~std::uint64_t{0} << n);
    tabs = tab_bits;
    return;
  }
#endif
  separators = SeparatorBits(in, n);
  tabs = SeparatorBits<true>(in, n);
}

// The words of a line of fewer than 128 characters from its separator bits
// (SeparatorBits of its first 64 characters and of the rest), taken in
// order: the words that end in the first 64, the one across the two, then
// the second's.
class BitWords {
 public:
  BitWords(std::uint64_t low, std::uint64_t high) {
    const std::uint64_t before_low = (low << 1) | 1;
    const std::uint64_t before_high = (high << 1) | (low >> 63);
    low_begins_ = ~low & before_low;
    low_ends_ = low & ~before_low;
    high_begins_ = ~high & before_high;
    high_ends_ = high & ~before_high;
  }

  // Takes words k, k + 1, ... before `last`, as far as there are words,
  // handing each to `take` as its number (from 0), its beginning and its
  // end (the character after it), whole; gives the number of the word after
  // the last one taken.
  template <typename TakeWord>
  [[gnu::always_inline]] std::size_t Take(std::size_t k, std::size_t last, TakeWord take) {
    for (; k < last && low_ends_ != 0; ++k) {
      take(k, LowestBit(low_begins_), LowestBit(low_ends_));
      low_begins_ &= low_begins_ - 1;
      low_ends_ &= low_ends_ - 1;
    }
    if (k < last && low_begins_ != 0) {  // no end left in the first 64: across
      take(k, LowestBit(low_begins_), 64 + LowestBit(high_ends_));
      low_begins_ = 0;
      high_ends_ &= high_ends_ - 1;
      ++k;
    }
    for (; k < last && high_ends_ != 0; ++k) {
      take(k, 64 + LowestBit(high_begins_), 64 + LowestBit(high_ends_));
      high_begins_ &= high_begins_ - 1;
      high_ends_ &= high_ends_ - 1;
    }
    return k;
  }

 private:
  std::uint64_t low_begins_, low_ends_, high_begins_, high_ends_;
};

}  // namespace word_bits

// Words 1 to `copied` of a line written as a row that is rebuilt from its
// words wants them: for a line of fewer than 128 characters, writes them at
// `out` as SplitWords makes them (each cut to 25 characters), each followed
// by one blank (a word the line does not have leaves the blank alone), and
// puts words copied+1 to `count` in `words` as SplitWords makes them (words
// 1 to `copied` and those after `count` are not set). Gives the end of what
// it wrote; null, with nothing written, for a longer line or a `copied`
// above `count` or 17: SplitWords then takes the line as it is. Reads no
// byte past the line; may write up to 16 bytes past the end it gives, so
// `out` needs room for copied * 26 + 16 bytes. The words are copied from
// the line's separators as found, none made first: words one blank apart
// (most short rows) in one copy.
// Example: ("a  b\tc d", 2, words, 3, out) -> "a b " at out, words 3 "c".
char* CopyWords(std::string_view line, std::size_t copied, WordViews& words, std::size_t count,
                char* out);

inline char* CopyWords(std::string_view line, std::size_t copied, WordViews& words,
                       std::size_t count, char* out) {
  const std::size_t n = line.size();
  const std::size_t last = count < kMaxWords ? count : kMaxWords;
  if (n >= 128 || copied > last) return nullptr;
  const char* const data = line.data();
  std::uint64_t low, high = ~std::uint64_t{0};
  if (n < 64) {
    std::uint64_t tabs;
    word_bits::ShortLineMarks(data, n, low, tabs);
    // Words 1 to `copied` one blank apart, none longer than 25 characters:
    // the piece of the line they make, in one copy.
    const std::uint64_t before = (low << 1) | 1;
    std::uint64_t begins = ~low & before;
    if (copied != 0 && begins != 0) {
      const std::size_t first = word_bits::LowestBit(begins);
      // The first separator after the first word's start that is not a
      // blank between two words: a TAB, or one of two in a row.
      const std::size_t odd = word_bits::LowestBit(
          (((low & (low >> 1)) | tabs) & (~std::uint64_t{0} << first)) | (std::uint64_t{1} << 63));
      // The words, one character each at least, reach it before they end.
      if (odd >= first + 2 * copied - 1) {
        // The end of word `copied`: the ends before it cleared. Past the
        // line's last word there are no more ends.
        std::uint64_t ends = low & ~before;
        for (std::size_t k = 1; k < copied; ++k) ends &= ends - 1;
        const std::size_t end = ends != 0 ? word_bits::LowestBit(ends) : 64;
        if (end <= odd) {
          // No 26 word characters in a row from the first word's start on.
          const std::uint64_t span = (~std::uint64_t{0} << first) & ~(~std::uint64_t{0} << end);
          std::uint64_t run = ~low & span;
          run &= run >> 1;
          run &= run >> 2;
          run &= run >> 4;
          run &= run >> 8;
          if ((run & (run >> 10)) == 0) {
            CopyExact(out, data + first, end - first);
            out += end - first;
            *out++ = ' ';
            begins &= ~std::uint64_t{0} << end;
            ends &= ends - 1;
            for (std::size_t k = word_bits::TakeWords(data, begins, ends, copied, last, words);
                 k < last; ++k) {
              words.Items[k] = {};
            }
            return out;
          }
        }
      }
    }
  } else {
    low = word_bits::SeparatorBits(data, 64);
    high = word_bits::SeparatorBits(data + 64, n - 64);
  }
  // Word by word: each copied from where it stands, a word of up to 16
  // characters with 16 of the line from its start in one copy of 16.
  word_bits::BitWords bits(low, high);
  std::size_t k = bits.Take(0, copied, [&](std::size_t, std::size_t begin, std::size_t end) {
    std::size_t length = end - begin;
    if (length <= 16 && begin + 16 <= n) [[likely]] {
      std::memcpy(out, data + begin, 16);
    } else {
      if (length > kMaxWordLength) length = kMaxWordLength;
      CopyExact(out, data + begin, length);
    }
    out[length] = ' ';
    out += length + 1;
  });
  for (; k < copied; ++k) *out++ = ' ';
  k = bits.Take(k, last, [&](std::size_t at, std::size_t begin, std::size_t end) {
    const std::size_t length = end - begin;
    words.Items[at] =
        std::string_view(data + begin, length < kMaxWordLength ? length : kMaxWordLength);
  });
  for (; k < last; ++k) words.Items[k] = {};
  return out;
}

}  // namespace orv
