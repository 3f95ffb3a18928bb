// The vote and status step on its own: the status table is searched again
// from the first line, and a report without it ends the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sections/sections.h"
#include "support/memory_host.h"

namespace orv {
namespace {

int FailCode(const std::string& report, std::int16_t player_count) {
  MemoryHost host;
  auto run = std::make_unique<orv::Run>(host);
  run->Source.Load(report);
  run->PlayerCount = player_count;
  try {
    ConvertVoteAndStatus(*run);
  } catch (const RunError& e) {
    return e.Status;
  }
  return 0;
}

TEST(VoteAndStatus, MissingTitleOrColumnLettersFail103) {
  EXPECT_EQ(FailCode("Nothing here\r\nN D W S C P I # R\r\nHumans\r\n\r\n", 2), 103);
  EXPECT_EQ(FailCode("Status of Players\r\nN D W S C P\r\nHumans\r\n\r\n", 2), 103);
  EXPECT_EQ(FailCode("Status of Players\r\nN D W S C P I # R\r\nHumans\r\n\r\n", 2), 0);
}

TEST(VoteAndStatus, ReadsFromTheFirstLineWhereverTheReportStands) {
  MemoryHost host;
  auto run = std::make_unique<orv::Run>(host);
  run->RaceName.Assign("Humans");
  run->Source.Load("Status of Players\r\nN D W S C P I # R\r\nHumans 1 1 1 1 500\r\n\r\nEnd\r\n");
  Text line;
  while (!run->Source.AtEnd()) run->Source.ReadLine(line);
  run->PlayerCount = 2;
  ConvertVoteAndStatus(*run);
  EXPECT_EQ(run->TargetBuffer,
            "\t\tYour vote:\r\n\r\nR   V\r\nHumans 0.50\r\n\r\n"
            "\t\tStatus of Players (total 0.50 votes)\r\n\r\n"
            "N D W S C P I # R V\r\nHumans\t1 1 1 1 500    - 0.50\r\n"
            "Unidentyfied  0 0 0 0 0 0 0 War 0\r\n\r\n");
}

}  // namespace
}  // namespace orv
