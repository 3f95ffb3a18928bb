// The two row loops every table step is built on, and the status-table search.
#include "sections/tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "support/crlf.h"
#include "support/memory_host.h"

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
    // The line right after the column letters is a row even when empty.
    {"no rows", "N X\n\nafter\n\nlast\n", "\n", "after", "<>\n<after>\n\n", "last"},
    // A read past the end is empty, so a table that runs to the end ends there.
    {"table runs to the end", "N X\na\nb", "a\nb\n\n", "", "<a>\n<b>\n\n", ""},
    {"nothing after the column letters", "N X", "\n", "", "<>\n\n", ""},
};

std::unique_ptr<orv::Run> RunAtFirstLine(MemoryHost& host, std::string_view report) {
  auto run = std::make_unique<orv::Run>(host);
  run->Source.Load(WithCrLf(report));
  run->Source.ReadLine(run->CurrentLine);
  return run;
}

TEST(CopyRows, WritesEveryLineUpToAndWithTheFirstEmptyOne) {
  for (const LoopCase& c : kLoopCases) {
    MemoryHost host;
    auto run = RunAtFirstLine(host, c.report);
    CopyRows(*run);
    EXPECT_EQ(run->TargetBuffer, WithCrLf(c.copied)) << c.name;
    Text next;
    run->Source.ReadLine(next);
    EXPECT_EQ(next.view(), c.copy_next) << c.name;
  }
}

TEST(ConvertRows, ConvertsFromTheFirstLineOnAndClosesWithOneEmptyLine) {
  for (const LoopCase& c : kLoopCases) {
    MemoryHost host;
    auto run = RunAtFirstLine(host, c.report);
    ConvertRows(*run, [](std::string_view row) { return "<" + std::string(row) + ">"; });
    EXPECT_EQ(run->TargetBuffer, WithCrLf(c.converted)) << c.name;
    Text next;
    run->Source.ReadLine(next);
    EXPECT_EQ(next.view(), c.convert_next) << c.name;
  }
}

TEST(ConvertRows, HandsEachRowItsOwnWords) {
  MemoryHost host;
  auto run = RunAtFirstLine(host, "N X\n a  b\nc\n\n");
  ConvertRows(*run, [](std::string_view row, const WordViews& w) {
    return std::string(w[2]) + "|" + std::string(w[1]) + "|" + std::string(row);
  });
  EXPECT_EQ(run->TargetBuffer, WithCrLf("b|a| a  b\n|c|c\n\n"));
}

TEST(ConvertRows, AConverterThatReturnsNothingWritesItselfAndReadsAsFarAsAsked) {
  MemoryHost host;
  auto run = RunAtFirstLine(host, "N X\na b c\nd e f\n\n");
  ConvertRows(
      *run,
      [&](std::string_view, const WordViews& w) {
        WriteLine(*run, {w[2], "+", w[3], "."});
      },
      2);
  EXPECT_EQ(run->TargetBuffer, WithCrLf("b+.\ne+.\n\n"));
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
    Text line;
    EXPECT_EQ(FindStatusTable(report, line), c.found) << c.report;
    EXPECT_EQ(line.view(), c.line) << c.report;
    if (c.found) {
      report.ReadLine(line);
      EXPECT_EQ(line.view(), "row") << c.report;
    }
  }
}

}  // namespace
}  // namespace orv
