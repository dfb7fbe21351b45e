// The screen layer's program-wide run state: the open screens (innermost last), and the
// input state that outlives screens (key translation table, terminator keys, last key,
// chosen entry, typing mode). One instance for the program. Internal to the layer.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/terminal/cell_screen.h"
#include "screen_engine/open_screens/open_screen.h"

namespace zentory::screen_engine::open_screens {

inline constexpr int kMaxTerminatorRanges = 16;

struct LayerState {
  std::vector<std::unique_ptr<OpenScreen>> screens;
  std::uint64_t next_serial = 1;

  std::vector<std::pair<int, int>> key_map;      // sorted by the key read
  std::vector<std::pair<int, int>> terminators;  // inclusive ranges
  int last_key = 0;
  int chosen_entry = 0;
  bool insert_mode = false;  // the typing mode entry fields inherit
  // Keys read while the program waited for something else (untranslated, oldest
  // first); they come before the backend's.
  std::deque<int> returned_keys;
};

LayerState& layer();

// The cursor's shape in a field being typed in: it shows the typing mode.
inline terminal::CursorShape typing_cursor() {
  return layer().insert_mode ? terminal::CursorShape::kInsert : terminal::CursorShape::kOverwrite;
}

// The innermost open screen, or null.
OpenScreen* current_screen();

}  // namespace zentory::screen_engine::open_screens
