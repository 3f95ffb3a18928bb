// Texts, words and integer conversions of the report layout.
//
// A text is a run of single-byte characters of bounded length, compared byte
// for byte with case. Storing a longer text into a field cuts it to the
// field's capacity; `FixedText::Assign` is the one place that rule lives.
// Only the blank (32) and the TAB (9) separate words; nothing here consults
// the locale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orv {

inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr std::size_t kMaxWords = 17;
inline constexpr std::size_t kMaxWordLength = 25;

inline bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Copies the n bytes at `in` to `out`, reading and writing none past them,
// and gives the end of the copy: up to 16 by two copies of a fixed size,
// which overlap where the piece is shorter, a longer piece by copies of 16.
// For the short pieces of a line, where a call to memcpy costs more than
// the copy.
[[gnu::always_inline]] inline char* CopyExact(char* out, const char* in, std::size_t n) {
  if (n <= 16) {
    if (n >= 8) {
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
  } else {
    for (std::size_t i = 0; i < n - 16; i += 16) std::memcpy(out + i, in + i, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  }
  return out + n;
}

// A text of at most N characters held in place, without allocation.
template <std::size_t N>
class FixedText {
 public:
  FixedText() = default;
  FixedText(std::string_view s) { Assign(s); }  // NOLINT: texts convert freely

  // Stores s, cut to the first N characters.
  void Assign(std::string_view s) {
    size_ = s.size() < N ? s.size() : N;
    s.copy(data_, size_);
  }
  // Appends s, cutting whatever passes the capacity.
  void Append(std::string_view s) {
    std::size_t room = N - size_;
    std::size_t n = s.size() < room ? s.size() : room;
    s.copy(data_ + size_, n);
    size_ += n;
  }
  void Clear() { size_ = 0; }

  std::string_view View() const { return std::string_view(data_, size_); }
  operator std::string_view() const { return View(); }  // NOLINT
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.View() == b; }

 private:
  char data_[N] = {};
  std::size_t size_ = 0;
};

using Text = FixedText<kMaxLineLength>;
using Word = FixedText<kMaxWordLength>;

// The 17 words of a line, numbered 1 to 17 as the report layout counts them;
// a word the line does not have is empty.
struct WordList {
  std::array<Word, kMaxWords> Items;
  std::string_view operator[](std::size_t k) const { return Items[k - 1].View(); }
};

// The word that starts at or after `pos`, whole (not cut to 25 characters);
// `pos` moves to its end. Empty when only blanks and TABs are left. The one
// scan of a line's words, under SplitWords and WordAt.
// Example: pos 0 in " ab cd" -> "ab", pos 3; again -> "cd", pos 6.
inline std::string_view NextWord(std::string_view line, std::size_t& pos) {
  const std::size_t n = line.size();
  while (pos < n && IsBlankOrTab(line[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < n && !IsBlankOrTab(line[pos])) ++pos;
  return std::string_view(line.data() + start, pos - start);
}

// The words of a line as SplitWords makes them, left where they stand in
// the line: valid as long as the line's characters are.
struct WordViews {
  std::array<std::string_view, kMaxWords> Items;
  std::string_view operator[](std::size_t k) const { return Items[k - 1]; }
};

// Splits a line at blanks and TABs into `words`. A run longer than 25
// characters keeps its first 25; words after the 17th are dropped. With a
// `count` below 17, only the first `count` words are taken and the rest are
// left empty, for a step that reads no further.
// Example: "  ab\tcd  " -> words 1 "ab", 2 "cd", the rest empty.
void SplitWords(std::string_view line, WordList& words, std::size_t count = kMaxWords);
// The same words, not copied.
void SplitWords(std::string_view line, WordViews& words, std::size_t count = kMaxWords);

// Word k (1 to 17) of a line as SplitWords makes it, found in place, for a
// caller that needs one word of many lines; empty when the line has no
// word k. Example: WordAt(" Your Planets", 2) -> "Planets".
inline std::string_view WordAt(std::string_view line, std::size_t k) {
  if (k < 1 || k > kMaxWords) return {};
  std::size_t pos = 0;
  std::string_view word;
  for (std::size_t i = 1; i <= k; ++i) {
    word = NextWord(line, pos);
    if (word.empty()) return {};
  }
  return word.size() < kMaxWordLength ? word : word.substr(0, kMaxWordLength);
}

// The value of one hexadecimal digit in either case, or -1 for any other
// character. Example: HexDigit('b') -> 11, HexDigit('g') -> -1.
int HexDigit(char c);

// Reads a whole number: leading blanks, an optional sign, then decimal digits
// or "$" and up to eight significant hexadecimal digits (a 32-bit pattern),
// and nothing after. Anything else, a decimal value outside the 32-bit range
// included, gives 0.
// Example: ToInt(" -7") -> -7, ToInt("$1F") -> 31, ToInt("42x") -> 0.
std::int32_t ToInt(std::string_view s);

// Decimal text without blanks or leading zeros. Example: IntText(-12) -> "-12".
std::string IntText(std::int32_t n);

// IntText(n) with `fill` put in front until it has `width` characters; a
// longer number is not cut. Example: PadInt(7, 3, '0') -> "007".
std::string PadInt(std::int32_t n, std::uint16_t width, char fill);

// True when `s` without every character of code 32 or less (the squashed
// form) is `text`; no copy is made, and the first difference ends the test.
// Example: SquashedEquals("Status of Players\t", "StatusofPlayers") -> true;
// SquashedEquals(" \t\r", "") -> true.
bool SquashedEquals(std::string_view s, std::string_view text);

// True when the text, with blanks and TABs left out, begins with `prefix`.
bool BlankFreeStartsWith(std::string_view s, std::string_view prefix);

}  // namespace orv
