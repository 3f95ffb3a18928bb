#include "text/text.h"

#include <bit>
#include <cstring>

namespace orv {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {

// The blanks and TABs of 64 characters from `in` on (at most `n` of them)
// as bits, character 0 lowest; the bits past the n characters are set, as
// if blanks followed them.
std::uint64_t SeparatorBits(const char* in, std::size_t n) {
  const std::size_t end = n < 64 ? n : 64;
  std::uint64_t bits = 0;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight characters a step: a byte of zero marks a blank or TAB.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    constexpr std::uint64_t kTabs = 0x0909090909090909ULL;
    const auto zero_bytes = [](std::uint64_t t) {  // 0x80 in every byte of t that is 0
      return ~(((t & kLow7) + kLow7) | t | kLow7);
    };
    for (; i + 8 <= end; i += 8) {
      std::uint64_t x;
      std::memcpy(&x, in + i, 8);
      const std::uint64_t marks = (zero_bytes(x ^ kBlanks) | zero_bytes(x ^ kTabs)) >> 7;
      // The low bit of each byte gathered into the top byte, byte 0 lowest.
      bits |= ((marks * 0x0102040810204080ULL) >> 56) << i;
    }
  }
  for (; i < end; ++i) {
    if (IsBlankOrTab(in[i])) bits |= std::uint64_t{1} << i;
  }
  if (end < 64) bits |= ~std::uint64_t{0} << end;
  return bits;
}

}  // namespace

void SplitWords(std::string_view line, WordViews& words, std::size_t count) {
  words.Items.fill({});
  const std::size_t last = count < kMaxWords ? count : kMaxWords;
  if (last == 0) return;
  if (line.size() > kMaxLineLength) {
    // Longer than any report line: word by word.
    std::size_t pos = 0;
    for (std::size_t k = 0; k < last; ++k) {
      const std::string_view word = NextWord(line, pos);
      if (word.empty()) return;
      words.Items[k] = word.size() < kMaxWordLength ? word : word.substr(0, kMaxWordLength);
    }
    return;
  }
  // 64 characters at a time, as bits: a word begins at a character after a
  // separator (or at the line's start) and ends at the separator after it.
  // Past the line's end every bit is set, so the last word ends there.
  std::size_t k = 0, start = 0;
  bool in_word = false;
  std::uint64_t separator_before = 1;  // the line's start counts as one
  for (std::size_t from = 0; from <= line.size(); from += 64) {
    const std::uint64_t separators = SeparatorBits(line.data() + from, line.size() - from);
    const std::uint64_t before = (separators << 1) | separator_before;
    std::uint64_t begins = ~separators & before;
    std::uint64_t ends = separators & ~before;
    for (;;) {
      if (!in_word) {
        if (begins == 0) break;
        start = from + static_cast<std::size_t>(std::countr_zero(begins));
        begins &= begins - 1;
        in_word = true;
      } else {
        if (ends == 0) break;
        const std::size_t length = from + static_cast<std::size_t>(std::countr_zero(ends)) - start;
        ends &= ends - 1;
        in_word = false;
        words.Items[k] = std::string_view(line.data() + start,
                                          length < kMaxWordLength ? length : kMaxWordLength);
        if (++k == last) return;
      }
    }
    separator_before = separators >> 63;
  }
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
