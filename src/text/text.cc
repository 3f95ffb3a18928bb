#include "text/text.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {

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

// The blanks and TABs of 64 characters from `in` on (at most `n` of them)
// as bits, character 0 lowest; the bits past the n characters are set, as
// if blanks followed them.
// The number of the lowest bit set in `bits`, which is not 0: the one
// instruction that finds it, without the test for 0 that std::countr_zero
// makes on a processor whose instruction leaves 0 undefined.
[[gnu::always_inline]] inline std::size_t LowestBit(std::uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<std::size_t>(__builtin_ctzll(bits));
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

}  // namespace

void SplitWords(std::string_view line, WordViews& words, std::size_t count) {
  const std::size_t last = count < kMaxWords ? count : kMaxWords;
  if (last == 0 || line.size() > kMaxLineLength) {
    words.Items.fill({});
    if (last == 0) return;
    // Longer than any report line: word by word.
    std::size_t pos = 0;
    for (std::size_t k = 0; k < last; ++k) {
      const std::string_view word = NextWord(line, pos);
      if (word.empty()) return;
      words.Items[k] = word.size() < kMaxWordLength ? word : word.substr(0, kMaxWordLength);
    }
    return;
  }
  const char* const data = line.data();
  if (line.size() < 64) {
    // One step of bits holds the line and a separator after it, so every
    // word that begins in it ends in it: the k-th beginning and the k-th
    // end make word k.
    const std::uint64_t separators = SeparatorBits(data, line.size());
    const std::uint64_t before = (separators << 1) | 1;
    std::uint64_t begins = ~separators & before;
    std::size_t k = TakeWords(data, begins, separators & ~before, 0, last, words);
    for (; k < kMaxWords; ++k) words.Items[k] = {};
    return;
  }
  if (line.size() < 128) {
    // Two steps of bits: the words that end in the first, one that begins
    // in the first and ends in the second (its end the second's first),
    // then the second's words. Most rows of aligned columns are this long.
    const std::uint64_t low = SeparatorBits(data, 64);
    const std::uint64_t high = SeparatorBits(data + 64, line.size() - 64);
    const std::uint64_t before_low = (low << 1) | 1;
    const std::uint64_t before_high = (high << 1) | (low >> 63);
    std::uint64_t begins = ~low & before_low;
    std::uint64_t high_begins = ~high & before_high;
    std::uint64_t high_ends = high & ~before_high;
    std::size_t k = TakeWords(data, begins, low & ~before_low, 0, last, words);
    if (begins != 0 && k < last) {
      const std::size_t begin = LowestBit(begins);
      const std::size_t length = 64 + LowestBit(high_ends) - begin;
      high_ends &= high_ends - 1;
      words.Items[k++] =
          std::string_view(data + begin, length < kMaxWordLength ? length : kMaxWordLength);
    }
    k = TakeWords(data + 64, high_begins, high_ends, k, last, words);
    for (; k < kMaxWords; ++k) words.Items[k] = {};
    return;
  }
  // 64 characters at a time, as bits: a word begins at a character after a
  // separator (or at the line's start) and ends at the separator after it.
  // Past the line's end every bit is set, so the last word ends there. The
  // beginnings and the ends come in turn, so the k-th end is the k-th
  // word's: the beginnings are gathered first, and each end then makes its
  // word.
  const char* starts[kMaxWords];
  std::size_t begun = 0, ended = 0;
  std::uint64_t separator_before = 1;  // the line's start counts as one
  for (std::size_t from = 0; ended < last && from <= line.size(); from += 64) {
    const std::uint64_t separators = SeparatorBits(data + from, line.size() - from);
    const std::uint64_t before = (separators << 1) | separator_before;
    for (std::uint64_t begins = ~separators & before; begins != 0 && begun < last;
         begins &= begins - 1) {
      starts[begun++] = data + from + LowestBit(begins);
    }
    for (std::uint64_t ends = separators & ~before; ends != 0 && ended < last; ends &= ends - 1) {
      const char* const start = starts[ended];
      const auto length = static_cast<std::size_t>(data + from + LowestBit(ends) - start);
      words.Items[ended++] =
          std::string_view(start, length < kMaxWordLength ? length : kMaxWordLength);
    }
    separator_before = separators >> 63;
  }
  for (std::size_t k = ended; k < kMaxWords; ++k) words.Items[k] = {};
}

namespace {

// Copies n bytes (below 64) from `in`, reading and writing none past them.
[[gnu::always_inline]] inline void CopyExact(char* out, const char* in, std::size_t n) {
  if (n >= 16) {
    for (std::size_t i = 0; i < n - 16; i += 16) std::memcpy(out + i, in + i, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else if (n != 0) {
    out[0] = in[0];
    out[n >> 1] = in[n >> 1];
    out[n - 1] = in[n - 1];
  }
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

}  // namespace

char* CopyWords(std::string_view line, std::size_t copied, WordViews& words, std::size_t count,
                char* out) {
  const std::size_t n = line.size();
  const std::size_t last = count < kMaxWords ? count : kMaxWords;
  if (n >= 128 || copied > last) return nullptr;
  const char* const data = line.data();
  std::uint64_t low, high = ~std::uint64_t{0};
  if (n < 64) {
    std::uint64_t tabs;
    ShortLineMarks(data, n, low, tabs);
    // Words 1 to `copied` one blank apart, none longer than 25 characters:
    // the piece of the line they make, in one copy.
    const std::uint64_t before = (low << 1) | 1;
    std::uint64_t begins = ~low & before;
    if (copied != 0 && begins != 0) {
      const std::size_t first = LowestBit(begins);
      // The first separator after the first word's start that is not a
      // blank between two words: a TAB, or one of two in a row.
      const std::size_t odd = LowestBit(
          (((low & (low >> 1)) | tabs) & (~std::uint64_t{0} << first)) | (std::uint64_t{1} << 63));
      // The words, one character each at least, reach it before they end.
      if (odd >= first + 2 * copied - 1) {
        // The end of word `copied`: the ends before it cleared. Past the
        // line's last word there are no more ends.
        std::uint64_t ends = low & ~before;
        for (std::size_t k = 1; k < copied; ++k) ends &= ends - 1;
        const std::size_t end = ends != 0 ? LowestBit(ends) : 64;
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
            for (std::size_t k = TakeWords(data, begins, ends, copied, last, words); k < last;
                 ++k) {
              words.Items[k] = {};
            }
            return out;
          }
        }
      }
    }
  } else {
    low = SeparatorBits(data, 64);
    high = SeparatorBits(data + 64, n - 64);
  }
  // Word by word: each copied from where it stands, a word with 16
  // characters of the line from its start in copies of 16.
  BitWords bits(low, high);
  std::size_t k = bits.Take(0, copied, [&](std::size_t, std::size_t begin, std::size_t end) {
    const std::size_t length = end - begin < kMaxWordLength ? end - begin : kMaxWordLength;
    if (begin + 16 <= n) {
      std::memcpy(out, data + begin, 16);
      if (length > 16) std::memcpy(out + length - 16, data + begin + length - 16, 16);
    } else {
      CopyExact(out, data + begin, length);
    }
    out += length;
    *out++ = ' ';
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

void SplitWords(std::string_view line, WordList& words, std::size_t count) {
  WordViews views;
  SplitWords(line, views, count);
  for (std::size_t k = 0; k < kMaxWords; ++k) words.Items[k].Assign(views.Items[k]);
}

std::int32_t ToInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  std::uint32_t value = 0;
  if (i < s.size() && s[i] == '$') {
    ++i;
    if (i == s.size()) return 0;
    int significant = 0;
    for (; i < s.size(); ++i) {
      int d = HexDigit(s[i]);
      if (d < 0) return 0;
      if (value != 0 || d != 0) ++significant;
      if (significant > 8) return 0;
      value = (value << 4) | static_cast<std::uint32_t>(d);
    }
  } else {
    if (i == s.size()) return 0;
    // The magnitude may reach 2^31 only for a negative number.
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t wide = 0;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return 0;
      wide = wide * 10 + static_cast<std::uint64_t>(s[i] - '0');
      if (wide > limit) return 0;
    }
    value = static_cast<std::uint32_t>(wide);
  }
  if (negative) value = 0U - value;
  return static_cast<std::int32_t>(value);
}

std::string IntText(std::int32_t n) { return std::to_string(n); }

std::string PadInt(std::int32_t n, std::uint16_t width, char fill) {
  std::string digits = IntText(n);
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), fill) + digits;
}

bool SquashedEquals(std::string_view s, std::string_view text) {
  std::size_t k = 0;
  for (char c : s) {
    if (static_cast<unsigned char>(c) <= 32) continue;
    if (k == text.size() || c != text[k]) return false;
    ++k;
  }
  return k == text.size();
}

bool BlankFreeStartsWith(std::string_view s, std::string_view prefix) {
  std::size_t k = 0;
  for (char c : s) {
    if (k == prefix.size()) return true;
    if (IsBlankOrTab(c)) continue;
    if (c != prefix[k]) return false;
    ++k;
  }
  return k == prefix.size();
}

}  // namespace orv
