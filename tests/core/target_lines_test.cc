// Lines written to the target report come out byte for byte as their parts
// were given, whatever the parts' lengths and wherever the buffer is handed on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/run.h"
#include "support/step_run.h"

namespace orv {
namespace {

TEST(TargetLines, PartsOfEveryLengthAreCopiedWhole) {
  // Parts from 0 to 300 characters (a copy of a fixed size must neither
  // drop nor add one), three to a line, the lines past several 64 KiB
  // hand-overs and some longer than the room a line takes; every character
  // of a part differs from its neighbours'.
  std::string source;
  for (int i = 0; i < 700; ++i) source += static_cast<char>('!' + i % 90);
  StepRun step;
  std::string want;
  ASSERT_EQ(step.Do([&](orv::Run& run) {
    for (int round = 0; round < 3; ++round) {
      for (std::size_t n = 0; n <= 300; ++n) {
        const std::string_view a(source.data() + n % 7, n);
        const std::string_view b(source.data() + 301, (n * 13) % 40);
        const std::string_view c(source.data() + 400 + round, 300 - n);
        LineWriter line(run);
        line << a << b << c;
        line.End();
        WriteLine(run, {c, a});
        WriteLine(run, a);
        // Pieces read on to a point past their end or at it (a word of a
        // row, the row's end), fixed texts and characters between them.
        LineWriter within(run);
        within.Within(b, b.data() + b.size() + n % 20).Fixed(" 0 0 ");
        within.Within(a, a.data() + a.size()) << '#';
        within.Within({}, a.data()).Fixed("") << c;
        within.End();
        want.append(a).append(b).append(c).append("\r\n");
        want.append(c).append(a).append("\r\n");
        want.append(a).append("\r\n");
        want.append(b).append(" 0 0 ").append(a).append("#").append(c).append("\r\n");
      }
    }
  }),
            0);
  EXPECT_GT(want.size(), std::size_t{3} * 64 * 1024);
  EXPECT_EQ(step.Target(), want);
}

// An outlet that keeps each block it is handed, and fails the write
// numbered `fail_at` (from 0) as a full disk would.
class BlockOutlet : public RunOutlet {
 public:
  explicit BlockOutlet(int fail_at = -1) : fail_at_(fail_at) {}
  void WriteTarget(std::string_view bytes) override {
    if (static_cast<int>(blocks.size()) == fail_at_) FailWith(kStatusIoErr, "full");
    blocks.emplace_back(bytes);
  }
  std::uint64_t RandomSeed() override { return 1; }
  std::vector<std::string> blocks;

 private:
  int fail_at_;
};

TEST(TargetLines, HandedOnInWholeBlocksTheRestAtTheEnd) {
  // Lines of 1 to 255 characters, so that the block ends fall inside lines
  // and some line is longer than the room a block leaves.
  BlockOutlet outlet;
  auto run = std::make_unique<orv::Run>(outlet);
  std::string want;
  for (int i = 0; want.size() < 5 * 65536 + 1000; ++i) {
    const std::string line(static_cast<std::size_t>(1 + (i * 37) % 255),
                           static_cast<char>('a' + i % 26));
    WriteLine(*run, line);
    want += line + "\r\n";
  }
  FlushTarget(*run);
  std::string got;
  ASSERT_GE(outlet.blocks.size(), 2u);
  for (std::size_t k = 0; k < outlet.blocks.size(); ++k) {
    if (k + 1 < outlet.blocks.size()) {
      EXPECT_EQ(outlet.blocks[k].size() % 65536, 0u) << k;
    }
    got += outlet.blocks[k];
  }
  EXPECT_GT(outlet.blocks.back().size(), 0u);
  EXPECT_LT(outlet.blocks.back().size(), 65536u);
  EXPECT_EQ(got, want);
}

TEST(TargetLines, NothingIsWrittenAfterAFailedWrite) {
  // The second block fails: the run ends there, and the flush of the run
  // that ended early hands on nothing more, not the part of a line that
  // was kept back.
  BlockOutlet outlet(1);
  auto run = std::make_unique<orv::Run>(outlet);
  const std::string line(200, 'x');
  bool failed = false;
  try {
    for (int i = 0; i < 2000; ++i) WriteLine(*run, line);
  } catch (const RunError& e) {
    failed = e.Line == "full";
  }
  ASSERT_TRUE(failed);
  FlushTarget(*run);
  ASSERT_EQ(outlet.blocks.size(), 1u);
  EXPECT_EQ(outlet.blocks[0].size(), 65536u);
  EXPECT_EQ(outlet.blocks[0].substr(0, 202), line + "\r\n");
}

}  // namespace
}  // namespace orv
