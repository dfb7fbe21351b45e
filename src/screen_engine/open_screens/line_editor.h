// Editing the characters of one line of a field in place: the cursor moves over the
// positions that can be typed over (every position of a text, the digit positions of a
// date or pattern), literals between them stay where they are. Pure: no display.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zentory::screen_engine::open_screens {

class LineEditor {
 public:
  // `editable[i]`: position i can be typed over. A text with no editable position
  // refuses every change.
  LineEditor(std::string text, std::vector<bool> editable);
  // All positions editable.
  explicit LineEditor(std::string text);

  // Which typed characters the field takes (before the whole-text check).
  void set_accepts(std::function<bool(int ch)> accepts) { accepts_ = std::move(accepts); }
  // A change that leaves a text this rejects is refused and undone.
  void set_check(std::function<bool(std::string_view)> check) { check_ = std::move(check); }

  enum class Result { kDone, kRefused, kNotMine };
  // Applies an editing key: moves, typing, deleting, Ins (flips `insert_mode`),
  // Ctrl-Home (clears), Ctrl-End (clears to the end), Tab (to the next multiple of 8).
  // In insert mode a character is refused while the last position is not blank.
  Result apply(int key, bool& insert_mode);

  const std::string& text() const { return text_; }
  void set_text(std::string text);
  // The display position (0-based) of the cursor.
  int cursor_position() const;
  // The cursor as a slot index: 0 .. number of editable positions (past the last).
  int slot() const { return slot_; }
  void set_slot(int slot);
  int slots() const { return static_cast<int>(slots_.size()); }

 private:
  char at(int slot) const {
    return text_[static_cast<std::size_t>(slots_[static_cast<std::size_t>(slot)])];
  }
  char& at(int slot) {
    return text_[static_cast<std::size_t>(slots_[static_cast<std::size_t>(slot)])];
  }
  bool type(int ch, bool insert_mode);
  bool erase_at(int slot);
  void clear_from(int slot);
  int after_last_non_blank() const;
  bool changed_ok(const std::string& before);

  std::string text_;
  std::vector<int> slots_;  // the editable positions, left to right
  int slot_ = 0;
  std::function<bool(int)> accepts_;
  std::function<bool(std::string_view)> check_;
};

}  // namespace zentory::screen_engine::open_screens
