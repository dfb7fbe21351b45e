#include "support/fresh_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zentory::testing {
namespace {

// Made on first use: the layers register from their own static objects, in whatever order
// the binary initialises them.
std::vector<std::pair<int, void (*)()>>& resets() {
  static std::vector<std::pair<int, void (*)()>> registered;
  return registered;
}

}  // namespace

FreshState::FreshState(int height, void (*reset)()) {
  auto& all = resets();
  // Kept sorted by height; among equals, in the order registered.
  const auto at = std::upper_bound(all.begin(), all.end(), height,
                                   [](int h, const auto& entry) { return h < entry.first; });
  all.insert(at, {height, reset});
}

void fresh_program_state() {
  for (const auto& [height, reset] : resets()) reset();
}

}  // namespace zentory::testing
