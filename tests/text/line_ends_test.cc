#include "text/line_ends.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orv {
namespace {

TEST(MendLineEnds, ReadsBackTwoFormsOnly) {
  struct Case {
    std::string bytes;
    LineEndForm form;
    std::optional<std::string> want;  // nothing: the bytes stay
  } cases[] = {
      {"", LineEndForm::kAsItStands, std::nullopt},
      {"abc", LineEndForm::kAsItStands, std::nullopt},
      {"a\nb\n", LineEndForm::kLineFeedsOnly, "a\r\nb\r\n"},
      {"a\n\nb", LineEndForm::kLineFeedsOnly, "a\r\n\r\nb"},
      {"\n", LineEndForm::kLineFeedsOnly, "\r\n"},
      {"a\r\nb\r\n", LineEndForm::kAsItStands, std::nullopt},
      {"\r\nb\n", LineEndForm::kAsItStands, std::nullopt},    // one CR is enough
      {"a\nb\rc\n", LineEndForm::kAsItStands, std::nullopt},  // a CR after the first line
      {"a\rb\r", LineEndForm::kAsItStands, std::nullopt},     // CRs and no LF: as today
      {"a\r\r\nb\r\r\n", LineEndForm::kDoubledReturns, "a\r\nb\r\n"},
      {"\r\r\n", LineEndForm::kDoubledReturns, "\r\n"},
      {"a\r\r\r\nb", LineEndForm::kDoubledReturns, "a\r\r\nb"},
      {"a\rb\r\r\n", LineEndForm::kDoubledReturns, "a\rb\r\n"},  // lone CRs stay
      {"a\r\r\nb\r\n", LineEndForm::kAsItStands, std::nullopt},  // one LF after a single CR
      {"a\r\r\nb\n", LineEndForm::kAsItStands, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLineEndForm(c.bytes), c.form) << testing::PrintToString(c.bytes);
    EXPECT_EQ(MendLineEnds(c.bytes), c.want) << testing::PrintToString(c.bytes);
    if (FindLineEndForm(c.bytes) == LineEndForm::kDoubledReturns) {  // the same, where they stand
      std::string own = c.bytes;
      own.resize(MendDoubledReturns(own.data(), own.size()));
      EXPECT_EQ(own, c.want) << testing::PrintToString(c.bytes);
    }
  }
}

// Only the bytes before the first Ctrl-Z count, and nothing after it is
// kept: it is never read.
TEST(MendLineEnds, LooksNoFurtherThanCtrlZ) {
  struct Case {
    std::string bytes;
    std::optional<std::string> want;
  } cases[] = {
      {"a\nb\x1A\r\n", "a\r\nb"},
      {"a\nb\x1A\r", "a\r\nb"},
      {"a\r\r\nb\x1A"
       "c\r\n\n",
       "a\r\nb"},
      {"a\r\nb\x1A\n", std::nullopt},
      {"\x1A\n", std::nullopt},  // no LF before it
      {"a\x1A\rb\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MendLineEnds(c.bytes), c.want) << testing::PrintToString(c.bytes);
    if (FindLineEndForm(c.bytes) == LineEndForm::kDoubledReturns) {  // the same, where they stand
      std::string own = c.bytes;
      own.resize(MendDoubledReturns(own.data(), own.size()));
      EXPECT_EQ(own, c.want) << testing::PrintToString(c.bytes);
    }
  }
}

}  // namespace
}  // namespace orv
