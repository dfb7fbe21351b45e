#include "screen_engine/open_screens/menu_moves.h"

#include <cstdlib>
#include <limits>
#include <tuple>

namespace zentory::screen_engine::open_screens {

namespace {

bool spans_overlap(int a_start, int a_length, int b_start, int b_length) {
  const int a_end = a_start + std::max(a_length, 1);
  const int b_end = b_start + std::max(b_length, 1);
  return a_start < b_end && b_start < a_end;
}

}  // namespace

std::optional<int> item_towards(const std::vector<Rect>& items, int from, Direction direction) {
  const Rect& here = items[static_cast<std::size_t>(from)];
  const bool vertical = direction == Direction::kUp || direction == Direction::kDown;
  using Rank = std::tuple<int, long, long>;  // (not overlapping, primary, secondary)
  std::optional<int> best;
  Rank best_rank{};
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (i == from) continue;
    const Rect& r = items[static_cast<std::size_t>(i)];
    const int drow = r.row - here.row;
    const int dcol = r.col - here.col;
    const int ahead = direction == Direction::kUp     ? -drow
                      : direction == Direction::kDown ? drow
                      : direction == Direction::kLeft ? -dcol
                                                      : dcol;
    if (ahead <= 0) continue;
    const bool overlap = vertical ? spans_overlap(r.col, r.width, here.col, here.width)
                                  : spans_overlap(r.row, r.height, here.row, here.height);
    Rank rank;
    if (overlap) {
      rank = {0, ahead, vertical ? std::labs(dcol) : std::labs(drow)};
    } else {
      // A row counts as 80/25 columns: (80/25 drow)^2 + dcol^2, times 25^2.
      const long rows = 80L * drow, cols = 25L * dcol;
      rank = {1, rows * rows + cols * cols, 0};
    }
    if (!best || rank < best_rank) {
      best = i;
      best_rank = rank;
    }
  }
  return best;
}

int wrapped_item(const std::vector<Rect>& items, int from, Direction direction) {
  const Rect& here = items[static_cast<std::size_t>(from)];
  int best = from;
  long best_rank = std::numeric_limits<long>::max();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const Rect& r = items[static_cast<std::size_t>(i)];
    // Top item for Down, bottom item for Up; then the nearest column.
    const long edge = direction == Direction::kDown ? r.row : -r.row;
    const long rank = edge * 1000 + std::labs(r.col - here.col);
    if (rank < best_rank) {
      best = i;
      best_rank = rank;
    }
  }
  return best;
}

}  // namespace zentory::screen_engine::open_screens
