#include "text/text.h"

#include <cstring>

#include "text/word_bits.h"

namespace orv {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void SplitWords(std::string_view line, WordViews& words, std::size_t count) {
  using word_bits::LowestBit, word_bits::SeparatorBits, word_bits::TakeWords;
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
