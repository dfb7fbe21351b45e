#include <algorithm>

#include "platform/runtime/help_window.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "screen_engine/drawing.h"
#include "screen_engine/fields.h"
#include "screen_engine/keyboard.h"
#include "screen_engine/open_screens/layer_state.h"

namespace zentory::screen_engine::detail {

using open_screens::Copy;
using open_screens::Field;
using open_screens::OpenScreen;
using open_screens::Rect;

namespace {

constexpr int kFlashHundredths = 15;

}  // namespace

// Null marks an element that is no field, such as a text or menu item; draw_screen relies on it to
// build the field list.
const FieldKind* field_kind(ElementKind kind) {
  switch (kind) {
    case ElementKind::kEntryField:
      return &kEntryFieldKind;
    case ElementKind::kMarkerField:
      return &kMarkerFieldKind;
    case ElementKind::kMenuField:
      return &kMenuFieldKind;
    case ElementKind::kPauseField:
      return &kPauseFieldKind;
    case ElementKind::kPointField:
      return &kPointFieldKind;
    case ElementKind::kTextField:
      return &kTextFieldKind;
    default:
      return nullptr;
  }
}

// The dereference needs no check because draw_screen lists only elements whose kind has a record.
const FieldKind& field_kind(const Field& field) {
  return *field_kind(field.kind());
}

Rect field_area(const Field& field) {
  return field_kind(field).area(field);
}

bool takes_input(const Field& field) {
  return field_kind(field).takes_input(field);
}

void show_value(Field& field) {
  field_kind(field).show(field);
}

void take_value(Field& field) {
  field_kind(field).take(field);
}

bool holds_unread_text(const Field& field) {
  return field_kind(field).holds_unread_text(field);
}

// The first copy stands in when none is current; copies_of makes at least one, so front() is
// valid.
const Copy& field_copy(const Field& field) {
  const Copy* c = field.placed->current_copy();
  return c != nullptr ? *c : field.placed->copies.front();
}

Rect line_area(const Field& field) {
  const Copy& c = field_copy(field);
  return Rect{c.row, c.col, 1, field.element().width};
}

Rect block_area(const Field& field) {
  const Copy& c = field_copy(field);
  return Rect{c.row, c.col, field.element().height, field.element().width};
}

bool always_takes_input(const Field&) {
  return true;
}

void no_value(Field&) {}

bool finishes_at_once(OpenScreen&, Field&) {
  return true;
}

void draws_nothing(Field&) {}

bool never_unread(const Field&) {
  return false;
}

// Terminators are tested first, so a help key that is also a terminator ends the field instead of
// opening help.
FieldKey next_field_key(const OpenScreen& screen) {
  for (;;) {
    const int key = read_translated();
    if (is_terminator(key)) return FieldKey{key, true};
    if (key == terminal::kF1 || key == terminal::kShiftF1) {
      runtime::show_help(screen.help);
      continue;
    }
    return FieldKey{key, false};
  }
}

// The earlier colours are not saved: `after` covers the whole area, so the caller picks the
// selected or normal colour.
void flash(const Rect& area, Attr colour, Attr after) {
  recolour_rect(area, colour);
  linger(kFlashHundredths);
  recolour_rect(area, after);
}

}  // namespace zentory::screen_engine::detail
