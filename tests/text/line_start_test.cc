// FindLineAt passes over the report without reading every line, so where a
// line begins must come out as reading line by line makes it: after a CR and
// one LF, after a lone CR, never inside a line, and only before a Ctrl-Z.
#include <gtest/gtest.h>

#include <string>

#include "text/report.h"

namespace orv {
namespace {

struct LineStartCase {
  const char* name;
  std::string bytes;
  int column;
  bool found;
  const char* line;  // the line found
  const char* next;  // the line read after the search
};

TEST(FindLineAt, FindsTheTextOnlyWhereALineBegins) {
  const std::string long_line = std::string(260, 'x') + "---";
  const LineStartCase cases[] = {
      {"after a lone CR", "a\r---\r\nb\r\nz", 1, true, "---", "b"},
      {"an LF after CR LF belongs to the line", "a\r\n\n---\r\nb\r\nz", 1, false, "", "a"},
      {"after an empty line of a lone CR", "a\r\r\n---\r\nb\r\nz", 1, true, "---", "b"},
      {"the text inside a line first", "x---\r\n---\r\nb\r\nz", 1, true, "---", "b"},
      {"at column 3", "ab---\r\nb\r\nz", 3, true, "ab---", "b"},
      {"columns counted after the LF", "a\r\n---x\r\nb\r\nz", 2, false, "", "a"},
      {"too near the start for column 3", "---x\r\nzz---\r\nb\r\nz", 3, true, "zz---", "b"},
      {"split by a CR", "--\r-\r\nb\r\nz", 1, false, "", "--"},
      {"late in a long line", long_line + "\r\n---\r\nb\r\nz", 1, true, "---", "b"},
      {"behind a Ctrl-Z", "a\r\n\x1A---\r\nb\r\nz", 1, false, "", "a"},
      {"on the line the search starts at", "---\r\nb\r\nz", 1, true, "---", "b"},
  };
  for (const LineStartCase& c : cases) {
    SourceReport report(c.bytes);
    const FoundLine line = FindLineAt(report, "---", c.column, SearchFrom::kCurrentLine);
    EXPECT_EQ(line.has_value(), c.found) << c.name;
    EXPECT_EQ(line.value_or(""), c.line) << c.name;
    EXPECT_EQ(report.NextLine(), c.next) << c.name;
  }
}

}  // namespace
}  // namespace orv
