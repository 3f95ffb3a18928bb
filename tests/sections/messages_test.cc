// The messages copy when the source report ends before a status title.
#include <gtest/gtest.h>

#include <string>

#include "sections/sections.h"
#include "support/step_run.h"

namespace orv {
namespace {

// Loads the bytes as they are, because the cases carry their own CR LF and Ctrl-Z; Load would put
// a second CR before each LF. The status check does not stop the test, so the target is compared
// even after a failure.
std::string Copy(const std::string& report) {
  StepRun step;
  step.LoadBytes(report);
  EXPECT_EQ(step.Do(ConvertMessages), 0);
  return step.Target();
}

// A title line, an empty line and the section name, expected even when no message line follows.
const std::string kFrame = "\t\t\tBroadcast Message\r\n\r\nGLOBAL Messages\r\n";

TEST(Messages, CopyStopsAtTheReportsLastLine) {
  struct Case {
    const char* what;
    std::string report;
    std::string copied;  // after the three framing lines
  } cases[] = {
      {"the dropped empty line is the last", "GLOBAL Messages\r\n\r\n", ""},
      {"a blank line is dropped too", "GLOBAL Messages\r\n \t\r\nHi\r\n", "Hi\r\n"},
      {"one line, no line end", "GLOBAL Messages\r\nHi", "Hi\r\n"},
      {"an empty last line is copied once", "GLOBAL Messages\r\nHi\r\n\r\n", "Hi\r\n\r\n"},
      {"Ctrl-Z ends the report",
       "GLOBAL Messages\r\nHi\r\n\x1A"
       "Status of Players\r\n",
       "Hi\r\n"},
      {"the status title ends the copy", "GLOBAL Messages\r\nHi\r\n Status of  Players\r\nX\r\n",
       "Hi\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Copy(c.report), kFrame + c.copied) << c.what;
}

// The section title stands after the status title and is also the last line, so not even the
// framing lines are written.
TEST(Messages, NoTitleWritesNothing) {
  EXPECT_EQ(Copy("Status of Players\r\nGLOBAL Messages"), "");
}

}  // namespace
}  // namespace orv
