#include "text/race_prefix.h"

#include "text/text.h"

namespace orv {
namespace {

// The length of the UTF-8 character at the start of `s`, or 0 when it is
// no valid character. `complete` is false, with the length the character
// would have, when `s` ends inside a character that is valid so far.
std::size_t CharacterLength(std::string_view s, bool& complete) {
  complete = true;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // what the second byte may be
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;   // no overlong form
    if (b0 == 0xED) high = 0x9F;  // no surrogate
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;   // no overlong form
    if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;  // a continuation byte, C0, C1, or F5 and more
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) {
      complete = false;
      return length;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string RacePrefix(std::string_view race) {
  const std::string_view bytes =
      race.substr(0, race.size() < kRacePrefixLength ? race.size() : kRacePrefixLength);
  bool wide = false;
  for (char c : race) wide = wide || static_cast<unsigned char>(c) >= 0x80;
  if (!wide) return std::string(bytes);
  std::size_t cut = 0;  // the end of the first five characters
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < race.size();) {
    bool complete = true;
    const std::size_t length = CharacterLength(race.substr(pos), complete);
    if (length == 0) return std::string(bytes);
    if (!complete) {
      // Only a last character cut by the word's length may be incomplete.
      if (race.size() != kMaxWordLength) return std::string(bytes);
      break;
    }
    pos += length;
    if (++characters <= kRacePrefixLength) cut = pos;
  }
  return std::string(race.substr(0, cut));
}

}  // namespace orv
