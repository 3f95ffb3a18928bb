#include "text/race_prefix.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(RacePrefix, FiveCharactersOfUtf8FiveBytesOtherwise) {
  struct Case {
    std::string race;
    std::string want;
  } cases[] = {
      {"Zorgons", "Zorgo"},
      {"Ork", "Ork"},
      {"", ""},
      {"Люди", "Люди"},
      {"Огромные", "Огром"},
      {"Ñandú-men", "Ñandú"},
      {"日本人です", "日本人です"},
      {"😀😀😀😀😀😀", "😀😀😀😀😀"},
      // A word cut at 25 bytes inside its last character.
      {"Огромныеогро\xD0", "Огром"},
      {"ab"
       "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6"
       "\x97",
       "ab日日日"},
      // Cut short at any other length: not UTF-8, five bytes.
      {"Люди\xD0", "Лю\xD0"},
      {"ab\xE6\x97", "ab\xE6\x97"},
      // Invalid: a code page's letters, overlong forms, surrogates, above U+10FFFF.
      {"\xCB\xD0\xC4\xC9\xCA\xC1", "\xCB\xD0\xC4\xC9\xCA"},  // KOI8-R
      {"\xC0\x80"
       "abcdef",
       "\xC0\x80"
       "abc"},
      {"\xE0\x80\xAF"
       "abc",
       "\xE0\x80\xAF"
       "ab"},
      {"\xED\xA0\x80"
       "abc",
       "\xED\xA0\x80"
       "ab"},
      {"\xF4\x90\x80\x80"
       "ab",
       "\xF4\x90\x80\x80"
       "a"},
      {"\xF0\x8F\xBF\xBF"
       "ab",
       "\xF0\x8F\xBF\xBF"
       "a"},
      {"a\x80"
       "bcdef",
       "a\x80"
       "bcd"},
      // Valid at the edges.
      {"\xED\x9F\xBF\xF4\x8F\xBF\xBF\xE0\xA0\x80\xF0\x90\x80\x80\xC2\x80x",
       "\xED\x9F\xBF\xF4\x8F\xBF\xBF\xE0\xA0\x80\xF0\x90\x80\x80\xC2\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RacePrefix(c.race), c.want) << testing::PrintToString(c.race);
  }
}

}  // namespace
}  // namespace orv
