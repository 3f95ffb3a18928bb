/*
 * Checks that control bytes come out as a backslash, x and two hexadecimal digits, while printable
 * text and bytes from 0x80 up pass through unchanged.
 */
#include "text/console_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(EscapeControls, ControlBytesAsHexOthersStay) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL byte inside its text; a plain literal would end there.
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"Alpha", "Alpha"},
      {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
      {"a\0b"s, "a\\x00b"},
      {"\t\r\n\x1F", "\\x09\\x0D\\x0A\\x1F"},
      {"\x7F~ ", "\\x7F~ "},
      {"Люди\x80\xFF", "Люди\x80\xFF"},
      {"a\\x1B", "a\\x1B"},  // a backslash stays as it is
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeControls(c.text), c.want) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace orv
