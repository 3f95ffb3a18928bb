// Several reports converted in one go (--each, and the page's list of
// chosen reports): the order they are converted in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// What the order of a report depends on: its game and its turn, from its
// header line. A report whose game is not known (its file cannot be read as
// a report) is a game of its own.
struct ReportKey {
  std::optional<std::string> Game;
  std::int16_t Turn = 0;
};

// The order in which reports given in the order of `keys` are converted:
// the games in the order of their first report; within a game by turn,
// lower first; reports of the same game and turn in the order given. Gives
// the places in `keys`, in that order.
// Example: {(B,3), (A,1), (B,2), (A,0), (B,2)} -> 2, 4, 0, 3, 1
// (B 2, B 2 again, B 3, A 0, A 1).
std::vector<std::size_t> OrderReports(const std::vector<ReportKey>& keys);

}  // namespace orv
