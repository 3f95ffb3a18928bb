// How a mailbox falls into messages, and how its ">From " lines are read back.
#include "text/mailbox.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

TEST(SplitMailbox, MessagesBeginAfterFromLinesThatFollowAnEmptyLine) {
  using Messages = std::vector<std::string_view>;
  struct Case {
    const char* mailbox;
    Messages want;
  } cases[] = {
      {"From a\nA\n\nFrom b\nB\n\n", Messages{"A\n", "B\n"}},
      // The last message loses its last line only when that is empty.
      {"From a\nA\n", Messages{"A\n"}},
      {"From a\nA", Messages{"A"}},
      {"From a\nA\n\n\n", Messages{"A\n\n"}},
      // CR LF and lone CRs end lines too.
      {"From a\r\nA\r\n\r\nFrom b\rB\r\rFrom c\r\n", Messages{"A\r\n", "B\r", ""}},
      // "From " after a line that is not empty, or not at a line's start,
      // splits nothing; nor does a line "From" without its blank.
      {"From a\nA\nFrom b\n x\n\n From c\n\nFrom\n",
       Messages{"A\nFrom b\n x\n\n From c\n\nFrom\n"}},
      // A line of blanks is not empty.
      {"From a\nA\n \nFrom b\n", Messages{"A\n \nFrom b\n"}},
      // A message of nothing: the empty line after its "From " line is the separator's.
      {"From a\n\nFrom b\nB\n", Messages{"", "B\n"}},
      {"From a\n", Messages{""}},
      {"", Messages{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitMailbox(c.mailbox), c.want) << testing::PrintToString(c.mailbox);
  }
}

TEST(UnquoteFromLines, TakesOneQuoteFromQuotedFromLines) {
  struct Case {
    const char* message;
    const char* want;
    bool quoted;
  } cases[] = {
      {">From Race: hi\n", "From Race: hi\n", true},
      {">>From x\r\n>>>From y\r", ">From x\r\n>>From y\r", true},
      {"a\n>From x", "a\nFrom x", true},  // the last line without its line end
      {"> From x\n>From\n>Fromage\nFrom x\n>\n", "> From x\n>From\n>Fromage\nFrom x\n>\n", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasQuotedFromLine(c.message), c.quoted) << c.message;
    EXPECT_EQ(UnquoteFromLines(c.message), c.want) << c.message;
  }
}

}  // namespace
}  // namespace orv
