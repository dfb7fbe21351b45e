// Entry fields: the text is edited in place within the field's width.
//  - Text pictures: every position can be typed over, characters 32..255.
//  - Numeric pictures: while the cursor is in the field the number is edited as it is
//    typed (digits, one decimal point, a leading minus), left-aligned; the picture
//    refuses more integer digits or decimals than it has places for, and a minus
//    when it shows no sign (the display would drop it). When the field completes, the
//    number is shown through the picture again. A zero starts empty.
//  - Date, time and pattern pictures: the cursor moves over the digit positions and
//    the literals ("/", "(", ")", "-") stay in place, also over a blank-when-zero value;
//    only digits and blanks are taken. A date that does not exist is refused when the
//    field completes forward, so a mistyped date is never silently stored as no date;
//    a terminator key leaves it as typed and unstored, and the accept loop brings the
//    cursor back to it before finishing the screen.
// Enter or Down completes forward (a required field left blank or zero flashes and
// keeps the cursor); Up puts the text back and completes backward; Esc puts the text
// back and completes backward when nothing had been changed. A terminator key
// completes forward at once, storing what the field shows without the checks.
// The number-lock option has nothing to act on: a terminal's keypad sends digits
// whatever its Num Lock state, so the field takes digits either way.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "data/ascii_case.h"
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
using open_screens::entry_is_blank;
using open_screens::entry_text_of_variable;
using open_screens::entry_value;
using open_screens::Field;
using open_screens::layer;
using open_screens::LineEditor;
using open_screens::OpenScreen;
using open_screens::reads_back;
using open_screens::Rect;
using open_screens::store_entry_text;
using open_screens::typing_cursor;

namespace {

namespace k = terminal;
using data::PictureClass;

int upper_case(int ch) {
  if (ch < 0x80) return data::ascii_upper(ch);
  // Code page 437 lower-case letters that have a capital form.
  switch (ch) {
    case 0x81:
      return 0x9A;  // u umlaut
    case 0x82:
      return 0x90;  // e acute
    case 0x84:
      return 0x8E;  // a umlaut
    case 0x86:
      return 0x8F;  // a ring
    case 0x87:
      return 0x80;  // c cedilla
    case 0x91:
      return 0x92;  // ae
    case 0x94:
      return 0x99;  // o umlaut
    case 0xA4:
      return 0xA5;  // n tilde
    default:
      return ch;
  }
}

bool is_digit(int ch) {
  return ch >= '0' && ch <= '9';
}

std::string fit(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
  out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return out;
}

std::string_view trimmed_right(std::string_view s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// The editing form of a picture class.
enum class Form { kText, kNumber, kSlots };

Form form_of(const data::Picture& p) {
  switch (p.kind()) {
    case PictureClass::kText:
      return Form::kText;
    case PictureClass::kNumeric:
      return Form::kNumber;
    default:
      return Form::kSlots;
  }
}

int integer_places(const data::Picture& p) {
  int digits = 0;
  for (int i = 0; i < p.length(); ++i) digits += p.is_digit_position(i) ? 1 : 0;
  return digits - p.decimals();
}

// A typed number the picture can hold: [-]digits[.digits], no blanks inside.
bool typed_number_fits(std::string_view text, const data::Picture& p) {
  text = trimmed_right(text);
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  int integer = 0, decimals = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point || p.decimals() == 0) return false;
      point = true;
    } else if (is_digit(c)) {
      (point ? decimals : integer) += 1;
    } else {
      return false;
    }
  }
  return integer <= integer_places(p) && decimals <= p.decimals();
}

std::string typed_form_of(double value, const data::Picture& p) {
  if (value == 0) return fit("", p.length());
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", p.decimals(), value);
  return fit(buffer, p.length());
}

double typed_value(std::string_view text) {
  const std::string s(trimmed_right(text));
  return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr);
}

// The picture's template with its digit positions blank: "  /  /  ", "(   )   -    ".
std::string literal_template(const data::Picture& p) {
  const double sample = p.kind() == PictureClass::kDate ? 4.0 : 1.0;
  std::string out = p.format(sample);
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    if (p.is_digit_position(i)) out[static_cast<std::size_t>(i)] = ' ';
  }
  return out;
}

bool all_blank_digits(std::string_view shown, const data::Picture& p) {
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    if (p.is_digit_position(i) && shown[static_cast<std::size_t>(i)] != ' ') return false;
  }
  return true;
}

// One entry field while the cursor is in it.
class EntryEdit {
 public:
  // `shown`: the variable's text; `typed`: the text to go on editing, when the field was
  // left by a terminator with a text that does not read back.
  EntryEdit(const Element& e, const std::string& shown, const std::string* typed)
      : e_(e), p_(*e.picture), form_(form_of(p_)), editor_(editing_text(shown), editable()) {
    entry_text_ = editor_.text();
    if (typed != nullptr) editor_.set_text(*typed);
    if (form_ == Form::kText) {
      editor_.set_accepts(k::is_typed_character);
    } else if (form_ == Form::kNumber) {
      const bool sign = p_.has_sign();
      editor_.set_accepts(
          [sign](int ch) { return is_digit(ch) || ch == '.' || (sign && ch == '-'); });
      editor_.set_check([this](std::string_view t) { return typed_number_fits(t, p_); });
    } else {
      editor_.set_accepts([](int ch) { return is_digit(ch) || ch == ' '; });
    }
  }

  LineEditor& editor() { return editor_; }
  bool changed() const { return editor_.text() != entry_text_; }
  void restore() { editor_.set_text(entry_text_); }

  // What the field shows once it completes with the text as it now stands.
  std::string completed_text(const std::string& shown_on_entry) const {
    if (!changed()) return shown_on_entry;
    switch (form_) {
      case Form::kText: {
        std::string t = editor_.text();
        if (e_.options.left_justify) {
          const auto first = t.find_first_not_of(' ');
          t = fit(first == std::string::npos ? "" : t.substr(first), e_.width);
        }
        return t;
      }
      case Form::kNumber:
        return fit(p_.format(typed_value(editor_.text())), e_.width);
      case Form::kSlots:
        // A text that names no value stays as typed, for the user to mend.
        if (!reads_back(e_, editor_.text())) return editor_.text();
        return fit(p_.format(entry_value(e_, editor_.text())), e_.width);
    }
    return editor_.text();
  }

  // Digits that name no date or time.
  bool names_nothing() const { return changed() && !reads_back(e_, editor_.text()); }

 private:
  std::string editing_text(const std::string& shown) const {
    switch (form_) {
      case Form::kText:
        return shown;
      case Form::kNumber:
        return typed_form_of(entry_value(e_, shown), p_);
      case Form::kSlots:
        return all_blank_digits(shown, p_) ? literal_template(p_) : shown;
    }
    return shown;
  }
  std::vector<bool> editable() const {
    std::vector<bool> mask(static_cast<std::size_t>(e_.width), true);
    if (form_ == Form::kSlots) {
      for (int i = 0; i < e_.width; ++i)
        mask[static_cast<std::size_t>(i)] = p_.is_digit_position(i);
    }
    return mask;
  }

  const Element& e_;
  const data::Picture& p_;
  Form form_;
  LineEditor editor_;
  std::string entry_text_;
};

void apply_typing_mode(const FieldOptions& options) {
  if (options.insert_mode)
    layer().insert_mode = true;
  else if (options.overwrite_mode)
    layer().insert_mode = false;
}

// Completes the field with `text`: stored into the variable and shown in its colour.
void settle_entry(Field& f, const Rect& area, const Copy& c, std::string text) {
  f.shown = std::move(text);
  f.holds_value = true;
  store_entry_text(f.element(), f.shown);
  put_text(area.row, area.col, f.shown, c.colour, false);
}

Completion run_entry_field(OpenScreen& s, Field& f) {
  const Element& e = f.element();
  const Rect area = field_area(f);
  const Copy& c = field_copy(f);
  apply_typing_mode(e.options);
  const terminal::Cursor cursor_before = runtime::display().cursor;

  // The variable's value shows when the field is reached.
  // A text left unread by a terminator key is taken up again as it was typed.
  const std::string on_entry = entry_text_of_variable(e);
  const std::optional<std::string> unread =
      f.holds_value && !reads_back(e, f.shown) ? std::optional(f.shown) : std::nullopt;
  f.shown = on_entry;
  f.holds_value = true;
  EntryEdit edit(e, on_entry, unread ? &*unread : nullptr);
  LineEditor& editor = edit.editor();

  const auto finish = [&](Way way, int key, std::string text) {
    settle_entry(f, area, c, std::move(text));
    runtime::display().cursor = cursor_before;
    return Completion{way, key};
  };

  for (;;) {
    put_text(area.row, area.col, editor.text(), c.selected, false);
    runtime::display().cursor =
        terminal::Cursor{area.row, area.col + editor.cursor_position(), true, typing_cursor()};
    const FieldKey in = next_field_key(s);
    if (in.terminator) return finish(Way::kForward, in.key, edit.completed_text(on_entry));
    int key = in.key;
    switch (key) {
      case k::kEnter:
      case k::kDown: {
        const std::string done = edit.completed_text(on_entry);
        if (edit.names_nothing()) {
          BEEP();
          continue;
        }
        if (e.options.required && entry_is_blank(e, done)) {
          put_text(area.row, area.col, editor.text(), c.selected, false);
          flash(Rect{area.row, area.col, 1, e.width}, swapped(c.selected), c.selected);
          continue;
        }
        return finish(Way::kForward, key, done);
      }
      case k::kUp:
        return finish(Way::kBackward, key, on_entry);
      case k::kEsc:
        if (!edit.changed()) return finish(Way::kBackward, key, on_entry);
        edit.restore();
        continue;
      default:
        break;
    }
    if (e.options.upper_case && e.picture->kind() == PictureClass::kText) key = upper_case(key);
    if (editor.apply(key, layer().insert_mode) != LineEditor::Result::kDone) BEEP();
  }
}

bool takes_entry_input(const Field& f) {
  return f.element().picture != nullptr;
}

void show_entry_field(Field& f) {
  const Element& e = f.element();
  if (e.picture == nullptr) return;
  f.shown = entry_text_of_variable(e);
  f.holds_value = true;
  const Rect area = line_area(f);
  put_text(area.row, area.col, f.shown, field_copy(f).colour, false);
}

void take_entry_field(Field& f) {
  const Element& e = f.element();
  if (e.picture != nullptr && f.holds_value) store_entry_text(e, f.shown);
}

bool finish_entry_field(OpenScreen&, Field& f) {
  const Element& e = f.element();
  if (!f.holds_value) {
    f.shown = entry_text_of_variable(e);
    f.holds_value = true;
  }
  const Rect area = field_area(f);
  const Copy& c = field_copy(f);
  if (e.options.required && entry_is_blank(e, f.shown)) {
    flash(Rect{area.row, area.col, 1, e.width}, swapped(c.selected), c.colour);
    return false;
  }
  std::string text = f.shown;
  if (e.options.left_justify && e.picture->kind() == PictureClass::kText) {
    const auto first = text.find_first_not_of(' ');
    text = fit(first == std::string::npos ? "" : text.substr(first), e.width);
  }
  settle_entry(f, area, c, std::move(text));
  return true;
}

void draw_entry_field(Field& f) {
  const Element& e = f.element();
  f.shown.assign(static_cast<std::size_t>(e.width), ' ');
  if (e.picture == nullptr) return;
  for (const Copy& c : f.placed->copies) fill_rect(Rect{c.row, c.col, 1, e.width}, c.colour);
}

bool entry_holds_unread_text(const Field& f) {
  return f.element().picture != nullptr && f.holds_value && !reads_back(f.element(), f.shown);
}

}  // namespace

const FieldKind kEntryFieldKind{
    .area = line_area,
    .takes_input = takes_entry_input,
    .show = show_entry_field,
    .take = take_entry_field,
    .run = run_entry_field,
    .finish = finish_entry_field,
    .draw = draw_entry_field,
    .holds_unread_text = entry_holds_unread_text,
};

}  // namespace zentory::screen_engine::detail
