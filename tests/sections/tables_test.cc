// The two row loops every table step is built on, and the status-table search.
#include "sections/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/step_run.h"

namespace orv {
namespace {

// The rows of each case stand after a first line, the line read last.
struct LoopCase {
  const char* name;
  const char* report;        // LF line ends
  const char* copied;        // what CopyRows writes, LF line ends
  const char* copy_next;     // the line read after it
  const char* converted;     // what ConvertRows writes with a "<row>" converter
  const char* convert_next;  // the line read after it
};

constexpr LoopCase kLoopCases[] = {
    {"rows up to an empty line", "N X\na\n b\n\nafter\n", "a\n b\n\n", "after", "<a>\n< b>\n\n",
     "after"},
    // A line of blanks is a row.
    {"blank row", "N X\n  \na\n\nafter\n", "  \na\n\n", "after", "<  >\n<a>\n\n", "after"},
    {"blank row between rows", "N X\na\n \t\nb\n\nafter\n", "a\n \t\nb\n\n", "after",
     "<a>\n< \t>\n<b>\n\n", "after"},
    // The line right after the column letters is a row even when empty.
    {"no rows", "N X\n\nafter\n\nlast\n", "\n", "after", "<>\n<after>\n\n", "last"},
    // A read past the end is empty, so a table that runs to the end ends there.
    {"table runs to the end", "N X\na\nb", "a\nb\n\n", "", "<a>\n<b>\n\n", ""},
    {"nothing after the column letters", "N X", "\n", "", "<>\n\n", ""},
};

// A run standing after the report's first line.
struct AtFirstLine : StepRun {
  explicit AtFirstLine(std::string_view report) : StepRun(report) { NextLine(); }
};

TEST(CopyRows, WritesEveryLineUpToAndWithTheFirstEmptyOne) {
  for (const LoopCase& c : kLoopCases) {
    AtFirstLine step(c.report);
    CopyRows(step.run());
    EXPECT_EQ(step.Target(), WithCrLf(c.copied)) << c.name;
    EXPECT_EQ(step.NextLine(), c.copy_next) << c.name;
  }
}

TEST(ConvertRows, ConvertsFromTheFirstLineOnAndClosesWithOneEmptyLine) {
  for (const LoopCase& c : kLoopCases) {
    AtFirstLine step(c.report);
    ConvertRows(step.run(), [](std::string_view row, const WordViews&) {
      return "<" + std::string(row) + ">";
    });
    EXPECT_EQ(step.Target(), WithCrLf(c.converted)) << c.name;
    EXPECT_EQ(step.NextLine(), c.convert_next) << c.name;
  }
}

TEST(ConvertRows, HandsEachRowItsOwnWordsAsFarAsAsked) {
  AtFirstLine step("N X\n a  b\nc\n\n");
  ConvertRows(step.run(), [](std::string_view row, const WordViews& w) {
    return std::string(w[2]) + "|" + std::string(w[1]) + "|" + std::string(row);
  });
  EXPECT_EQ(step.Target(), WithCrLf("b|a| a  b\n|c|c\n\n"));

  AtFirstLine two("N X\na b c\nd e f\n\n");
  ConvertRows(
      two.run(),
      [](std::string_view, const WordViews& w) {
        return std::string(w[2]) + "+" + std::string(w[3]) + ".";
      },
      2);
  EXPECT_EQ(two.Target(), WithCrLf("b+.\ne+.\n\n"));
}

TEST(FindStatusTable, NeedsTheTitleAndThenItsColumnLetters) {
  struct Case {
    const char* report;
    bool found;
    const char* line;
  } cases[] = {
      {"x\n  Status of Players\n N D W S C P I # R\nrow\nend\n", true, " N D W S C P I # R"},
      {"x\nN D W S C P I # R\nStatus of Players\nrow\nend\n", false, ""},
      {"x\nStatus of Players\nrow\nend\n", false, ""},
      // A match on the report's last line counts as not found.
      {"x\nStatus of Players\nN D W S C P I # R", false, ""},
  };
  for (const Case& c : cases) {
    SourceReport report(WithCrLf(c.report));
    const FoundLine line = FindStatusTable(report);
    EXPECT_EQ(line.has_value(), c.found) << c.report;
    EXPECT_EQ(line.value_or(""), c.line) << c.report;
    if (c.found) {
      EXPECT_EQ(report.NextLine(), "row") << c.report;
    }
  }
}

}  // namespace
}  // namespace orv
