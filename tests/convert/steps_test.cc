// The steps' table says where each step starts reading: checked on a report
// that has every section, by moving the report to its end before a step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "convert/convert.h"
#include "planets/planets.h"
#include "support/step_run.h"

namespace orv {
namespace {

std::string Example(const char* name) {
  std::ifstream in(std::filesystem::path(ORV_EXAMPLES) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MoveToEnd(SourceReport& source) {
  while (!source.AtEnd()) source.NextLine();
}

// The whole target report of the later-turn example, the steps run as the
// conversion runs them; before step `moved` (if any) the report is moved to
// its end. Before every step that reads nothing, its position is checked to
// stay; a step that reads on is checked not to start at the first line, as
// it would if the step before always left the report rewound (its row would
// then say "from the top").
std::string Convert(int moved = -1) {
  StepRun step;
  step.LoadBytes(Example("turn1.rep"));
  orv::Run& run = step.run();
  const ReportHeader header = ReadHeaderWords(step.Source().NextLine());
  run.RaceName.Assign(header.Race);
  run.GameName.Assign(header.Game);
  run.TurnNumber = header.Turn;
  EXPECT_EQ(step.Do([](orv::Run& r) { BuildPlanetTables(r.Source, false, r.Planets); }), 0);
  int i = 0;
  const int status = step.Do([&](orv::Run& r) {
    for (const StepEntry& entry : kSteps) {
      if (i++ == moved) MoveToEnd(r.Source);
      const std::size_t before = r.Source.NextLineNumber();
      if (entry.Start == StepStart::kReadingOn && moved < 0) {
        EXPECT_NE(before, 0u) << "step " << i - 1 << " reads on from the first line";
      }
      RunStep(r, entry);
      if (entry.Start == StepStart::kReadsNone) {
        EXPECT_EQ(r.Source.NextLineNumber(), before);
      }
    }
  });
  return step.Target() + "status " + std::to_string(status);
}

TEST(Steps, EachStartsWhereItsRowSays) {
  const std::string as_converted = Convert();
  ASSERT_TRUE(as_converted.ends_with("status 0"));
  int i = 0;
  for (const StepEntry& entry : kSteps) {
    SCOPED_TRACE("step " + std::to_string(i));
    // A step that reads on finds nothing from the end: it needs the step
    // before. (A step from the top is rewound by RunStep; one that reads
    // nothing leaves the position to the step after it, checked as every
    // run goes.)
    if (entry.Start == StepStart::kReadingOn) {
      EXPECT_NE(Convert(i), as_converted);
    }
    ++i;
  }
}

}  // namespace
}  // namespace orv
