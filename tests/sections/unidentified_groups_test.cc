// Positions of unidentified groups read off the text map: the column walk
// with its TAB stops and the stored coordinates.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sections/sections.h"
#include "support/step_run.h"

namespace orv {
namespace {

const std::string kDashes(80, '-');

// The section written for a text map whose rows are `rows` (CR LF line ends),
// with a line of 80 dashes above them.
std::string Section(int source_size, const std::string& rows) {
  StepRun step;
  step.LoadBytes("Some line\r\n" + kDashes + "\r\n" + rows);
  step.run().SourceSize = static_cast<std::int16_t>(source_size);
  EXPECT_EQ(step.Do(ConvertUnidentifiedGroups), 0);
  return step.Target();
}

std::string Heading() { return "\t\tUnidentified Groups\r\n\r\n   X   Y\r\n"; }

std::string Rows(int n, std::string_view last) {
  std::string rows;
  for (int r = 1; r < n; ++r) rows += "\r\n";
  return rows + std::string(last) + "\r\n";
}

TEST(UnidentifiedGroups, PositionsFollowColumnsAndTabStops) {
  struct Case {
    const char* name;
    int size;
    std::string rows;
    std::string want;  // the lines after the heading
  } cases[] = {
      {"first character of row 1", 200, "-\r\n", "0.50 2.50\r\n"},
      {"two dashes", 200, "--\r\n", "0.50 2.50\r\n3.00 2.50\r\n"},
      {"TAB at column 1 goes to 9", 200, "\t-\r\n", "20.50 2.50\r\n"},
      {"TAB inside a stop's span", 200, "abc\t-\r\n", "20.50 2.50\r\n"},
      {"TAB at column 9 goes to 17", 200, "12345678\t-\r\n", "40.50 2.50\r\n"},
      {"TAB at column 64 goes to 65", 200, std::string(63, 'x') + "\t-\r\n", "160.50 2.50\r\n"},
      {"TAB at column 65 goes to 73", 200, std::string(64, 'x') + "\t-\r\n", "180.50 2.50\r\n"},
      {"TAB beyond 73 goes back to 73", 200, std::string(90, 'x') + "\t-\r\n", "180.50 2.50\r\n"},
      {"two TABs from 65", 200, std::string(64, 'x') + "\t\t-\r\n", "180.50 2.50\r\n"},
      {"column 80 of row 40", 200, Rows(40, std::string(79, ' ') + "-"), "198.00 197.50\r\n"},
      {"beyond column 80 is not clipped", 200, std::string(84, ' ') + "-\r\n", "210.50 2.50\r\n"},
      {"halves of size 150 round away from zero", 150, "-\r\n", "0.38 1.88\r\n"},
      {"size 0", 0, "-\r\n", "0.00 0.00\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Section(c.size, c.rows), Heading() + c.want) << c.name;
  }
}

TEST(UnidentifiedGroups, ReadsFortyRowsOnly) {
  // Row 41 is the lower border: its dashes are not groups.
  std::string rows = Rows(40, "-") + kDashes + "\r\n-\r\n";
  EXPECT_EQ(Section(200, rows), Heading() + "0.50 197.50\r\n");
}

TEST(UnidentifiedGroups, ShortMapReadsItsBorderAsARow) {
  // Two map rows, then the border: the border is row 3, 80 groups.
  std::string got = Section(200, "\r\n\r\n" + kDashes + "\r\nSize: 200.00\r\n");
  ASSERT_EQ(got.rfind(Heading(), 0), 0u);
  std::string lines = got.substr(Heading().size());
  std::size_t count = 0;
  for (char c : lines) count += c == '\n';
  EXPECT_EQ(count, 80u);
  EXPECT_EQ(lines.rfind("0.50 12.50\r\n3.00 12.50\r\n", 0), 0u);
  EXPECT_TRUE(lines.ends_with("195.50 12.50\r\n198.00 12.50\r\n"));
}

TEST(UnidentifiedGroups, NoDashNoSection) {
  EXPECT_EQ(Section(200, "abc\t x\r\n\r\n"), "");
  EXPECT_EQ(Section(200, "size line\r\n"), "");
}

TEST(UnidentifiedGroups, WithoutDashLineTheRunEnds) {
  StepRun step("-----\nno map\n");
  EXPECT_EQ(step.Do(ConvertUnidentifiedGroups), 100);
  EXPECT_EQ(step.FailLine, "Problem #100");
}

}  // namespace
}  // namespace orv
