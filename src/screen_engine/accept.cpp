// The accept loop.
//  1. Take the current field. In finishing mode it completes forward at once, as if
//     Enter had been pressed, with LAST_KEY 0 (a required field left blank refuses:
//     finishing ends and the field takes input). While any field of the screen holds
//     a text that does not read back (a date that does not exist, left by a terminator
//     key), finishing does not go on: a beep, finishing ends, and that field takes
//     input, so the screen's values are never taken with that field's old value. A
//     field that takes no input (marker, menu without items, point field over blank
//     entries) completes forward at once with LAST_KEY unchanged.
//  2. Otherwise the field takes input as its kind demands and completes forward or
//     backward; a terminator key completes it forward at once.
//  3. Forward completion ends ACCEPT: COMPLETED_FIELD is the field, LAST_KEY the key,
//     and the next ACCEPT starts at the following field (after the last: field 1).
//  4. Backward completion goes to the field's named way back, or else to the nearest
//     earlier field that takes input, and goes on there. A way back that takes no input
//     (a marker) completes forward at once with the key; so does field 1 when no
//     earlier field takes input.
#include <algorithm>

#include "platform/runtime/run_control.h"
#include "screen_engine/drawing.h"
#include "screen_engine/fields.h"
#include "screen_engine/open_screens/layer_state.h"
#include "screen_engine/screen.h"

namespace zentory::screen_engine {

using open_screens::current_screen;
using open_screens::Field;
using open_screens::layer;
using open_screens::OpenScreen;

namespace {

using detail::Completion;
using detail::Way;

constexpr std::string_view kNoOpenScreen = "NO OPEN SCREEN";

int field_count(const OpenScreen& s) {
  return static_cast<int>(s.fields.size());
}

void complete_forward(OpenScreen& s, int field, int key) {
  s.completed_field = field;
  layer().last_key = key;
  if (field >= field_count(s)) {
    s.current_field = 1;
    s.finishing = false;
  } else {
    s.current_field = field + 1;
  }
}

// Finishing mode: true when the field completed, false when it refused.
bool finish(OpenScreen& s, Field& f) {
  return detail::field_kind(f).finish(s, f);
}

Completion take_input(OpenScreen& s, Field& f) {
  s.cursor_area = detail::field_area(f);
  return detail::field_kind(f).run(s, f);
}

// Where backward completion from `from` leads: the field to go on at, or (as a negative
// number) a field that completes forward at once.
int way_back(OpenScreen& s, const Field& from) {
  if (const int named = from.element().back_to; named >= 1 && named <= field_count(s)) {
    return detail::takes_input(*s.field(named)) ? named : -named;
  }
  for (int n = from.number - 1; n >= 1; --n) {
    if (detail::takes_input(*s.field(n))) return n;
  }
  return -1;
}

}  // namespace

void ACCEPT() {
  OpenScreen* screen = current_screen();
  if (screen == nullptr) {
    // A program error: the user may quit, or continue with nothing accepted.
    runtime::STOP(kNoOpenScreen);
    return;
  }
  OpenScreen& s = *screen;
  if (s.fields.empty()) {
    s.completed_field = 0;
    return;
  }
  detail::settle(s);
  for (;;) {
    s.current_field = std::clamp(s.current_field, 1, field_count(s));
    if (s.finishing) {
      const auto unread = std::find_if(s.fields.begin(), s.fields.end(),
                                       [](const Field& x) { return detail::holds_unread_text(x); });
      if (unread != s.fields.end()) {
        BEEP();
        s.finishing = false;
        s.current_field = unread->number;
      }
    }
    Field& f = *s.field(s.current_field);
    if (s.finishing) {
      if (finish(s, f)) {
        complete_forward(s, f.number, 0);
        return;
      }
      s.finishing = false;
    }
    if (!detail::takes_input(f)) {
      complete_forward(s, f.number, layer().last_key);
      return;
    }
    const Completion done = take_input(s, f);
    if (done.way == Way::kForward) {
      complete_forward(s, f.number, done.key);
      return;
    }
    const int back = way_back(s, f);
    if (back < 0) {
      complete_forward(s, -back, done.key);
      return;
    }
    s.current_field = back;
  }
}

int COMPLETED_FIELD() {
  const OpenScreen* s = current_screen();
  return s ? s->completed_field : 0;
}

int LAST_KEY() {
  return layer().last_key;
}

int CHOSEN_ENTRY() {
  return layer().chosen_entry;
}

void GO_TO_FIELD(int field) {
  // Field numbers start at 1: 0 and below can only mean a step back from the field
  // that just completed (0: that field itself).
  if (field <= 0) {
    GO_TO_FIELD(FieldStep{field});
    return;
  }
  OpenScreen* s = current_screen();
  if (s == nullptr || s->fields.empty()) return;
  field = std::clamp(field, 1, field_count(*s));
  // Re-selecting the field that just completed ends the finishing mode.
  if (field == s->completed_field) s->finishing = false;
  s->current_field = field;
}

void GO_TO_FIELD(FieldStep step) {
  const OpenScreen* s = current_screen();
  if (s == nullptr) return;
  const int from = s->completed_field > 0 ? s->completed_field : s->current_field;
  GO_TO_FIELD(std::max(from + step.by, 1));
}

int NEXT_FIELD() {
  const OpenScreen* s = current_screen();
  return s ? s->current_field : 0;
}

void FINISH_FIELDS() {
  if (OpenScreen* s = current_screen()) s->finishing = true;
  layer().last_key = 0;
}

void SHOW_VALUES() {
  SHOW_VALUES(1, 0x7FFF);
}

void SHOW_VALUES(int first, int last) {
  OpenScreen* s = current_screen();
  if (s == nullptr) return;
  detail::settle(*s);
  for (int n = std::max(first, 1); n <= std::min(last, field_count(*s)); ++n) {
    detail::show_value(*s->field(n));
  }
}

void TAKE_VALUES() {
  TAKE_VALUES(1, 0x7FFF);
}

void TAKE_VALUES(int first, int last) {
  OpenScreen* s = current_screen();
  if (s == nullptr) return;
  for (int n = std::max(first, 1); n <= std::min(last, field_count(*s)); ++n) {
    detail::take_value(*s->field(n));
  }
}

}  // namespace zentory::screen_engine
