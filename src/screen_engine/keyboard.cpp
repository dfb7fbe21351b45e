/*
 * Feeds the program one stream of keys from two sources: the layer's queue of returned keys, then
 * the runtime backend. Both the peeking and the consuming path present the display, test the raw
 * code for Ctrl-Break, and only then look the key up in the translation table, so no mapping can
 * hide a break. The queue, the table and the terminator ranges sit in the shared layer state and
 * therefore carry over from one screen to the next.
 */
#include "screen_engine/keyboard.h"

#include <algorithm>

#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "screen_engine/open_screens/layer_state.h"
#include "screen_engine/screen.h"

namespace zentory::screen_engine {

using open_screens::kMaxTerminatorRanges;
using open_screens::layer;

namespace detail {

namespace {

void present() {
  runtime::backend().present(runtime::display());
}

// The next key without consuming it: a returned key first, then the backend's.
int peek_raw(int hundredths) {
  const auto& returned = layer().returned_keys;
  return returned.empty() ? runtime::backend().peek_key(hundredths) : returned.front();
}

int read_raw() {
  auto& returned = layer().returned_keys;
  if (returned.empty()) return runtime::backend().read_key();
  const int key = returned.front();
  returned.pop_front();
  return key;
}

// Takes a Ctrl-Break off the input and shows the stop prompt; returns on "continue".
void answer_break() {
  // The peek left the break in the input; unless it is consumed here, the next peek finds it again
  // and prompts without end.
  read_raw();
  runtime::STOP_BREAK();
}

}  // namespace

// One lookup, never a chain: with 1 mapped to 2 and 2 mapped to 3, key 1 gives 2. A key without an
// entry passes unchanged.
int translated(int key) {
  const auto& map = layer().key_map;
  const auto it = std::lower_bound(map.begin(), map.end(), std::pair{key, 0},
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return it != map.end() && it->first == key ? it->second : key;
}

// After a break is answered the wait starts again with the full time.
int peek_translated(int hundredths) {
  for (;;) {
    present();
    const int key = peek_raw(hundredths);
    if (key != terminal::kCtrlBreak) return key == terminal::kNoKey ? 0 : translated(key);
    answer_break();
  }
}

int read_translated() {
  for (;;) {
    present();
    const int key = read_raw();
    if (key != terminal::kCtrlBreak) return translated(key);
    runtime::STOP_BREAK();
  }
}

void linger(int hundredths) {
  present();
  if (layer().returned_keys.empty()) runtime::backend().peek_key(hundredths);
}

bool is_terminator(int key) {
  for (const auto& [first, last] : layer().terminators) {
    if (key >= first && key <= last) return true;
  }
  return false;
}

}  // namespace detail

void TERMINATOR_KEYS() {
  layer().terminators.clear();
}

void TERMINATOR_KEYS(int key) {
  TERMINATOR_KEYS(key, key);
}

void TERMINATOR_KEYS(int first, int last) {
  auto& ranges = layer().terminators;
  // A range with its bounds reversed would match no key in is_terminator().
  if (first > last) std::swap(first, last);
  // The set holds at most 16 ranges; a further one is not taken.
  if (static_cast<int>(ranges.size()) >= kMaxTerminatorRanges) return;
  ranges.emplace_back(first, last);
}

// Inserting at the lower bound keeps the table sorted, which the binary search in translated()
// relies on, and leaves one entry per key. Mapping a key to itself removes its entry.
void MAP_KEY(int from, int to) {
  auto& map = layer().key_map;
  const auto it = std::lower_bound(map.begin(), map.end(), std::pair{from, 0},
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const bool present = it != map.end() && it->first == from;
  if (from == to) {
    if (present) map.erase(it);
  } else if (present) {
    it->second = to;
  } else {
    map.insert(it, {from, to});
  }
}

void MAP_KEY() {
  layer().key_map.clear();
}

int KEY_WAITING() {
  return detail::peek_translated(0);
}

int WAIT_KEY(int hundredths) {
  return detail::peek_translated(std::max(hundredths, 0));
}

// The keys go in front of those already queued and keep their order: 1, 2 returned while 5 waits
// are read as 1, 2, 5. They must be raw codes, because reading translates them.
void RETURN_KEYS(const std::vector<int>& keys) {
  auto& returned = layer().returned_keys;
  returned.insert(returned.begin(), keys.begin(), keys.end());
}

int READ_KEY() {
  const int key = detail::read_translated();
  layer().last_key = key;
  return key;
}

}  // namespace zentory::screen_engine
