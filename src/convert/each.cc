/*
 * Ranks each report by the place of its game's first report, then sorts the places by rank and
 * turn.
 */
#include "convert/each.h"

#include <algorithm>
#include <map>

namespace orv {

std::vector<std::size_t> OrderReports(const std::vector<ReportKey>& keys) {
  // Each report's game by the place of the game's first report.
  std::map<std::string, std::size_t> first_of_game;
  std::vector<std::size_t> game_rank(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // try_emplace keeps a place already stored, so games B, A, B rank 0, 1, 0; without a game, i
    // itself is a rank no other game has.
    game_rank[i] = keys[i].Game ? first_of_game.try_emplace(*keys[i].Game, i).first->second : i;
  }
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stability keeps ties in the ascending order filled in above.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (game_rank[a] != game_rank[b]) return game_rank[a] < game_rank[b];
    return keys[a].Turn < keys[b].Turn;
  });
  return order;
}

}  // namespace orv
