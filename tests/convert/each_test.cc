// The order of several reports: games by their first report, turns lower
// first within a game, the same turn in the order given.
#include "convert/each.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

TEST(OrderReports, GamesByFirstReportTurnsLowerFirst) {
  const std::optional<std::string> none;
  struct Case {
    const char* what;
    std::vector<ReportKey> keys;
    std::vector<std::size_t> want;
  } cases[] = {
      {"nothing", {}, {}},
      {"one game out of order", {{"A", 3}, {"A", 1}, {"A", 2}}, {1, 2, 0}},
      {"games interleaved", {{"B", 3}, {"A", 1}, {"B", 2}, {"A", 0}, {"B", 2}}, {2, 4, 0, 3, 1}},
      // A negative turn (a header word 5 past 32767) is lower than 0.
      {"turns as numbers", {{"A", 10}, {"A", 9}, {"A", -1}, {"A", 0}}, {2, 3, 1, 0}},
      // A report whose game is not known is a game of its own, at its place.
      {"unknown games", {{"A", 2}, {none, 0}, {"A", 1}, {none, 0}}, {2, 0, 1, 3}},
      // Games are told by their bytes.
      {"case counts", {{"a", 2}, {"A", 1}, {"a", 1}}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OrderReports(c.keys), c.want) << c.what;
  }
}

}  // namespace
}  // namespace orv
