// Lines written to the target report come out byte for byte as their parts
// were given, whatever the parts' lengths and wherever the buffer is handed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run.h"
#include "support/step_run.h"

namespace orv {
namespace {

TEST(TargetLines, PartsOfEveryLengthAreCopiedWhole) {
  // Parts from 0 to 300 characters (a copy of a fixed size must neither
  // drop nor add one), three to a line, the lines past several 64 KiB
  // hand-overs; every character of a part differs from its neighbours'.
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
        LineParts line;
        line << a << b << c;
        WriteLine(run, line);
        WriteLine(run, {c, a});
        WriteLine(run, a);
        want.append(a).append(b).append(c).append("\r\n");
        want.append(c).append(a).append("\r\n");
        want.append(a).append("\r\n");
      }
    }
  }),
            0);
  EXPECT_GT(want.size(), std::size_t{3} * 64 * 1024);
  EXPECT_EQ(step.Target(), want);
}

}  // namespace
}  // namespace orv
