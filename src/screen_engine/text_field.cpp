// Text fields: rows x columns of text edited like an entry field line by line.
// Enter and Down go to the next line and, on the last line, complete the field forward;
// Up goes to the line above and, on the first line, completes backward keeping what was
// typed: Up is how one moves between the lines, and one press too many must not cost
// the typing (Esc is the way to put the text back). Left and Right run on across line
// ends. Typing past the end of a line carries on at the start of the next one: words are
// not moved whole (each line is stored as it is shown, so what the user sees is what is
// kept). In insert mode a line whose last position is not blank refuses a character.
// Ctrl-Home clears the whole field, Ctrl-End the rest of the line.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "screen_engine/drawing.h"
#include "screen_engine/fields.h"
#include "screen_engine/open_screens/field_values.h"
#include "screen_engine/open_screens/layer_state.h"
#include "screen_engine/open_screens/line_editor.h"
#include "screen_engine/screen.h"

namespace zentory::screen_engine::detail {

using open_screens::Copy;
using open_screens::Field;
using open_screens::layer;
using open_screens::LineEditor;
using open_screens::OpenScreen;
using open_screens::Rect;
using open_screens::store_text_field;
using open_screens::text_field_of_variable;
using open_screens::typing_cursor;

namespace {

namespace k = terminal;

class TextArea {
 public:
  TextArea(const std::string& text, int rows, int cols) : cols_(cols) {
    for (int r = 0; r < rows; ++r) {
      lines_.emplace_back(
          text.substr(static_cast<std::size_t>(r * cols), static_cast<std::size_t>(cols)));
      lines_.back().set_accepts(k::is_typed_character);
    }
  }
  std::string text() const {
    std::string out;
    for (const auto& line : lines_) out += line.text();
    return out;
  }
  void set_text(const std::string& text) {
    for (int r = 0; r < rows(); ++r) {
      lines_[static_cast<std::size_t>(r)].set_text(
          text.substr(static_cast<std::size_t>(r * cols_), static_cast<std::size_t>(cols_)));
    }
    row_ = 0;
  }
  int rows() const { return static_cast<int>(lines_.size()); }
  int row() const { return row_; }
  LineEditor& line() { return lines_[static_cast<std::size_t>(row_)]; }
  const LineEditor& line(int r) const { return lines_[static_cast<std::size_t>(r)]; }
  void go_to(int row, int slot) {
    row_ = row;
    line().set_slot(slot);
  }
  bool on_last_line() const { return row_ == rows() - 1; }

 private:
  int cols_;
  std::vector<LineEditor> lines_;
  int row_ = 0;
};

void paint(const TextArea& area, const Rect& at, Attr colour) {
  for (int r = 0; r < area.rows(); ++r)
    put_text(at.row + r, at.col, area.line(r).text(), colour, false);
}

Completion run_text_field(OpenScreen& s, Field& f) {
  const Element& e = f.element();
  const Rect at = field_area(f);
  const Copy& c = field_copy(f);
  if (e.options.insert_mode)
    layer().insert_mode = true;
  else if (e.options.overwrite_mode)
    layer().insert_mode = false;
  const terminal::Cursor cursor_before = runtime::display().cursor;

  const std::string on_entry = text_field_of_variable(e);
  f.shown = on_entry;
  f.holds_value = true;
  TextArea area(on_entry, std::max(e.height, 1), e.width);

  const auto finish = [&](Way way, int key, const std::string& text) {
    f.shown = text;
    store_text_field(e, f.shown);
    paint(area, at, c.colour);
    runtime::display().cursor = cursor_before;
    return Completion{way, key};
  };
  const auto blank = [](const std::string& t) {
    return t.find_first_not_of(' ') == std::string::npos;
  };

  for (;;) {
    paint(area, at, c.selected);
    runtime::display().cursor = terminal::Cursor{
        at.row + area.row(), at.col + area.line().cursor_position(), true, typing_cursor()};
    const FieldKey in = next_field_key(s);
    if (in.terminator) return finish(Way::kForward, in.key, area.text());
    const int key = in.key;
    const int column = area.line().cursor_position();
    switch (key) {
      case k::kEnter:
      case k::kDown:
        if (!area.on_last_line()) {
          area.go_to(area.row() + 1, key == k::kEnter ? 0 : column);
          continue;
        }
        if (e.options.required && blank(area.text())) {
          flash(at, swapped(c.selected), c.selected);
          continue;
        }
        return finish(Way::kForward, key, area.text());
      case k::kUp:
        if (area.row() > 0) {
          area.go_to(area.row() - 1, column);
          continue;
        }
        return finish(Way::kBackward, key, area.text());
      case k::kEsc:
        if (area.text() == on_entry) return finish(Way::kBackward, key, on_entry);
        area.set_text(on_entry);
        continue;
      case k::kCtrlHome:
        area.set_text(std::string(on_entry.size(), ' '));
        continue;
      case k::kLeft:
        if (area.line().slot() == 0 && area.row() > 0) {
          area.go_to(area.row() - 1, e.width - 1);
          continue;
        }
        break;
      case k::kRight:
        if (column == e.width - 1 && !area.on_last_line()) {
          area.go_to(area.row() + 1, 0);
          continue;
        }
        break;
      case k::kBackspace:
        if (area.line().slot() == 0 && area.row() > 0) {
          area.go_to(area.row() - 1, e.width);
          continue;
        }
        break;
      default:
        break;
    }
    if (area.line().apply(key, layer().insert_mode) != LineEditor::Result::kDone) {
      BEEP();
      continue;
    }
    // Typing past the end of a line carries on on the next one.
    if (k::is_typed_character(key) && area.line().slot() >= e.width && !area.on_last_line()) {
      area.go_to(area.row() + 1, 0);
    }
  }
}

void show_text_field(Field& f) {
  const Element& e = f.element();
  f.shown = text_field_of_variable(e);
  f.holds_value = true;
  const Rect area = block_area(f);
  for (int r = 0; r < e.height; ++r) {
    put_text(area.row + r, area.col,
             std::string_view(f.shown).substr(static_cast<std::size_t>(r * e.width),
                                              static_cast<std::size_t>(e.width)),
             field_copy(f).colour, false);
  }
}

void take_text_field(Field& f) {
  if (f.holds_value) store_text_field(f.element(), f.shown);
}

bool finish_text_field(OpenScreen&, Field& f) {
  const Element& e = f.element();
  if (!f.holds_value) {
    f.shown = text_field_of_variable(e);
    f.holds_value = true;
  }
  if (e.options.required && f.shown.find_first_not_of(' ') == std::string::npos) {
    const Copy& c = field_copy(f);
    flash(field_area(f), swapped(c.selected), c.colour);
    return false;
  }
  store_text_field(e, f.shown);
  return true;
}

void draw_text_field(Field& f) {
  const Element& e = f.element();
  f.shown.assign(static_cast<std::size_t>(std::max(e.height * e.width, 0)), ' ');
  for (const Copy& c : f.placed->copies) fill_rect(Rect{c.row, c.col, e.height, e.width}, c.colour);
}

}  // namespace

const FieldKind kTextFieldKind{
    .area = block_area,
    .takes_input = always_takes_input,
    .show = show_text_field,
    .take = take_text_field,
    .run = run_text_field,
    .finish = finish_text_field,
    .draw = draw_text_field,
    .holds_unread_text = never_unread,
};

}  // namespace zentory::screen_engine::detail
