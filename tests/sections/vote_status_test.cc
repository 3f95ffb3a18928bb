// The vote and status step on its own: the status table is searched again
// from the first line, and a report without it ends the run.
#include <gtest/gtest.h>

#include <string>

#include "convert/convert.h"
#include "sections/sections.h"
#include "support/step_run.h"

namespace orv {
namespace {

int FailCode(const std::string& report, std::int16_t player_count) {
  StepRun step;
  step.LoadBytes(report);
  step.run().PlayerCount = player_count;
  return step.Do(ConvertVoteAndStatus);
}

TEST(VoteAndStatus, MissingTitleOrColumnLettersFail103) {
  EXPECT_EQ(FailCode("Nothing here\r\nN D W S C P I # R\r\nHumans\r\n\r\n", 2), 103);
  EXPECT_EQ(FailCode("Status of Players\r\nN D W S C P\r\nHumans\r\n\r\n", 2), 103);
  EXPECT_EQ(FailCode("Status of Players\r\nN D W S C P I # R\r\nHumans\r\n\r\n", 2), 0);
}

// The step starts from the top, as its row in the conversion's table says:
// run as the conversion runs it, it reads the table wherever the report stood.
TEST(VoteAndStatus, ReadsFromTheFirstLineWhereverTheReportStands) {
  StepRun step("Status of Players\nN D W S C P I # R\nHumans 1 1 1 1 500\n\nEnd\n");
  step.run().RaceName.Assign("Humans");
  while (!step.Source().AtEnd()) step.Source().NextLine();
  step.run().PlayerCount = 2;
  const StepEntry* entry = nullptr;
  for (const StepEntry& s : kSteps) {
    if (s.Convert == ConvertVoteAndStatus) entry = &s;
  }
  ASSERT_NE(entry, nullptr);
  RunStep(step.run(), *entry);
  EXPECT_EQ(step.Target(),
            "\t\tYour vote:\r\n\r\nR   V\r\nHumans 0.50\r\n\r\n"
            "\t\tStatus of Players (total 0.50 votes)\r\n\r\n"
            "N D W S C P I # R V\r\nHumans\t1 1 1 1 500    - 0.50\r\n"
            "Unidentyfied  0 0 0 0 0 0 0 War 0\r\n\r\n");
}

}  // namespace
}  // namespace orv
