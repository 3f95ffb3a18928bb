// The race's part of a target report's made-up name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

inline constexpr std::size_t kRacePrefixLength = 5;

// The first five characters of the race word: code points when the word
// holds a byte of 128 or more and is valid UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), or is so but for its last character,
// cut short because the word is 25 bytes long (words are cut at 25);
// otherwise bytes. A word of fewer characters is given whole.
// Example: "Люди" -> "Люди"; "Огромные" -> "Огром"; "Zorgons" -> "Zorgo";
// "\xC0\x80abcdef" -> "\xC0\x80abc".
std::string RacePrefix(std::string_view race);

}  // namespace orv
