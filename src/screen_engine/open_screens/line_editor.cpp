/*
 * Edits a text in place through its slots, the positions that may be typed in, so fixed characters
 * between them are stepped over. The current slot may equal the slot count, meaning just past the
 * last one. Typing and erasing keep the text's length, and each change is put back if the optional
 * check rejects it.
 */
#include "screen_engine/open_screens/line_editor.h"

#include <algorithm>

#include "platform/terminal/keys.h"

namespace zentory::screen_engine::open_screens {

namespace k = terminal;

// With positions 0, 1, 3 and 4 of "  /  " editable, slot 2 is text position 3. Positions beyond
// the end of `editable` are fixed.
LineEditor::LineEditor(std::string text, std::vector<bool> editable) : text_(std::move(text)) {
  for (std::size_t i = 0; i < text_.size() && i < editable.size(); ++i) {
    if (editable[i]) slots_.push_back(static_cast<int>(i));
  }
}

LineEditor::LineEditor(std::string text) : LineEditor(text, std::vector<bool>(text.size(), true)) {}

// The slots stay as constructed, so the new text must have the same layout.
void LineEditor::set_text(std::string text) {
  text_ = std::move(text);
  slot_ = 0;
}

void LineEditor::set_slot(int slot) {
  slot_ = std::clamp(slot, 0, std::max(slots() - 1, 0));
}

int LineEditor::cursor_position() const {
  if (slots_.empty()) return 0;
  return slots_[static_cast<std::size_t>(std::min(slot_, slots() - 1))];
}

int LineEditor::after_last_non_blank() const {
  int n = slots();
  while (n > 0 && at(n - 1) == ' ') --n;
  return n;
}

// Restores only the text; moving the slot is left to the callers.
bool LineEditor::changed_ok(const std::string& before) {
  if (!check_ || check_(text_)) return true;
  text_ = before;
  return false;
}

bool LineEditor::type(int ch, bool insert_mode) {
  const int n = slots();
  if (n == 0 || (accepts_ && !accepts_(ch))) return false;
  const std::string before = text_;
  if (insert_mode) {
    // Inserting needs a blank last slot, so that no character is pushed off the end.
    if (slot_ >= n || at(n - 1) != ' ') return false;
    // Runs from the end so that each character is copied before it is overwritten: "ab " with x
    // inserted at slot 0 becomes "xab".
    for (int s = n - 1; s > slot_; --s) at(s) = at(s - 1);
  } else if (slot_ >= n) {
    return false;
  }
  at(slot_) = static_cast<char>(ch);
  if (!changed_ok(before)) return false;
  ++slot_;
  return true;
}

bool LineEditor::erase_at(int slot) {
  const int n = slots();
  if (slot < 0 || slot >= n) return false;
  const std::string before = text_;
  for (int s = slot; s < n - 1; ++s) at(s) = at(s + 1);
  at(n - 1) = ' ';
  return changed_ok(before);
}

void LineEditor::clear_from(int slot) {
  for (int s = std::max(slot, 0); s < slots(); ++s) at(s) = ' ';
}

LineEditor::Result LineEditor::apply(int key, bool& insert_mode) {
  const int n = slots();
  const auto done = [](bool ok) { return ok ? Result::kDone : Result::kRefused; };
  switch (key) {
    case k::kLeft:
      // Past the last position the cursor is shown on it, so Left leaves it.
      slot_ = std::max(std::min(slot_, n - 1) - 1, 0);
      return Result::kDone;
    case k::kRight:
      if (slot_ < n - 1) ++slot_;
      return Result::kDone;
    case k::kHome:
      slot_ = 0;
      return Result::kDone;
    case k::kEnd:
      slot_ = std::min(after_last_non_blank(), std::max(n - 1, 0));
      return Result::kDone;
    case k::kCtrlLeft: {
      // Skips blanks, then the word before them: in "ab cd", slot 4 goes to 3, and 3 goes to 0.
      int s = std::min(slot_, n);
      while (s > 0 && at(s - 1) == ' ') --s;
      while (s > 0 && at(s - 1) != ' ') --s;
      slot_ = s;
      return Result::kDone;
    }
    case k::kCtrlRight: {
      int s = slot_;
      while (s < n && at(s) != ' ') ++s;
      while (s < n && at(s) == ' ') ++s;
      slot_ = std::min(s, std::max(n - 1, 0));
      return Result::kDone;
    }
    case k::kBackspace:
      if (slot_ == 0) return Result::kDone;
      // From past the end this erases the last slot: with three slots, 3 becomes 2.
      slot_ = std::min(slot_, n) - 1;
      return done(erase_at(slot_));
    case k::kDel:
      return done(erase_at(slot_));
    case k::kIns:
      insert_mode = !insert_mode;
      return Result::kDone;
    case k::kCtrlHome: {
      const std::string before = text_;
      clear_from(0);
      slot_ = 0;
      return done(changed_ok(before));
    }
    case k::kCtrlEnd: {
      const std::string before = text_;
      clear_from(slot_);
      return done(changed_ok(before));
    }
    case k::kTab: {
      // Without slots, the minimum below would set the slot to -1.
      if (n == 0) return Result::kDone;
      // Tab stops are counted in text positions, not slots: position 3 aims at 8, and 8 at 16. The
      // cursor takes the first slot at or after the stop, or the last slot.
      const int target = (cursor_position() / 8 + 1) * 8;
      int s = 0;
      while (s < n && slots_[static_cast<std::size_t>(s)] < target) ++s;
      slot_ = std::min(s, n - 1);
      return Result::kDone;
    }
    default:
      if (k::is_typed_character(key)) return done(type(key, insert_mode));
      // Tells the caller that the key is still to be handled.
      return Result::kNotMine;
  }
}

}  // namespace zentory::screen_engine::open_screens
