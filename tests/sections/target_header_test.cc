#include <gtest/gtest.h>

#include "sections/sections.h"
#include "support/step_run.h"

namespace orv {
namespace {

const std::string kDashes(80, '-');

// Runs the header step alone on `report` (LF line ends become CR LF).
struct HeaderRun {
  explicit HeaderRun(const std::string& report) : step(report), run(step.run()) {
    run.RaceName.Assign("Humans");
    run.GameName.Assign("Alpha");
    run.TurnNumber = 12;
    step.Planets().SetCount(354);
    code = step.Do(WriteTargetHeader);
  }
  StepRun step;
  orv::Run& run;
  int code = 0;
};

std::string Report(const std::string& rows, const std::string& size_line) {
  return "Orvane game Alpha turn 12 Report for Humans\n"
         "  Status  of Players  and more\n"
         "N D W S C P I # R\n" +
         rows + kDashes + "\nmap row\n" + kDashes + "-\n" + size_line + "\nlast\n";
}

TEST(WriteTargetHeader, WritesTheFiveLines) {
  HeaderRun h(Report("a\nb\nc\nd\ne\nf\ng\n\n", "Size: 200.00"));
  ASSERT_EQ(h.code, 0);
  EXPECT_EQ(h.step.Target(),
            "\tHumans Report for Orvane KVAR Alpha Turn 12 Dez comz adnaznachna\r\n"
            "\t\tOrvane KVAR version 3.xx convertion by the orv2kvar developers\r\n"
            "\r\n"
            "\t\t\tSize: 410  Planets: 354  Players: 8\r\n"
            "\r\n");
  EXPECT_EQ(h.run.SourceSize, 200);
}

TEST(WriteTargetHeader, SizeWordForms) {
  struct {
    std::string line;
    int source, target;
  } cases[] = {
      {"Size: 200,75", 200, 410},  {"Size: 150", 150, 310},
      {"Size: .5", 0, 10},         {"Size:", 0, 10},
      {"x 16000.0", 16000, 32010}, {"x 20000", 20000, -25526},  // 16-bit arithmetic
  };
  for (const auto& c : cases) {
    HeaderRun h(Report("a\n\n", c.line));
    EXPECT_EQ(h.run.SourceSize, c.source) << c.line;
    EXPECT_EQ(h.run.TargetSize, c.target) << c.line;
  }
}

TEST(WriteTargetHeader, CountsPlayersUpToTheFirstEmptyLine) {
  EXPECT_EQ(HeaderRun(Report("\n", "Size: 1")).run.PlayerCount, 1);
  // A table that runs to the end: every line counts, and the read at the end once more.
  HeaderRun h("Orvane\n" + kDashes + "\n" + kDashes + "\nS 5\nStatus of Players\nNDWSCPI#R\nx\ny");
  EXPECT_EQ(h.code, 0);
  EXPECT_EQ(h.run.PlayerCount, 3);
  EXPECT_EQ(h.run.SourceSize, 5);
}

TEST(WriteTargetHeader, MissingPiecesFailBeforeWriting) {
  struct {
    std::string report;
    int code;
  } cases[] = {
      {"no status here\n" + kDashes + "\n" + kDashes + "\n", 99},
      {"Status of Players\nN D W S C\n\n" + kDashes + "\n" + kDashes + "\nS 1\n\n", 99},
      {"Status of Players\nNDWSCPI#R\n\n" + kDashes + "\nS 1\n\n", 100},
      {"Status of Players\nNDWSCPI#R\n\n" + std::string(79, '-') + "\n\n", 100},
      // A dashed line that is the report's last one is not found.
      {"Status of Players\nNDWSCPI#R\n\n" + kDashes + "\n" + kDashes, 100},
  };
  for (const auto& c : cases) {
    HeaderRun h(c.report);
    EXPECT_EQ(h.code, c.code) << c.report;
    EXPECT_EQ(h.step.Target(), "") << c.report;
  }
}

}  // namespace
}  // namespace orv
