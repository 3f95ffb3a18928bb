#include "text/text.h"

namespace orv {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void SplitWords(std::string_view line, WordViews& words, std::size_t count) {
  words.Items.fill({});
  std::size_t pos = 0;
  const std::size_t last = count < kMaxWords ? count : kMaxWords;
  for (std::size_t k = 0; k < last; ++k) {
    const std::string_view word = NextWord(line, pos);
    if (word.empty()) return;
    words.Items[k] = word.size() < kMaxWordLength ? word : word.substr(0, kMaxWordLength);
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
