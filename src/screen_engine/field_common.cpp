/*
 * Shared steps for the field kinds: finding a field's rectangle, deciding whether it can take
 * keys, moving its value between variable and display, and reading its keys. The position comes
 * from the current placed copy, or for a menu from the item under the bar. Entry and text fields
 * keep their characters in shown, and holds_value tells whether those may be stored; show_value
 * sets both and take_value reads them.
 */
#include <algorithm>

#include "platform/run/help_window.h"
#include "platform/run/run_control.h"
#include "platform/terminal/keys.h"
#include "screen_engine/drawing.h"
#include "screen_engine/field_values.h"
#include "screen_engine/fields.h"
#include "screen_engine/keyboard.h"
#include "screen_engine/layer_state.h"

namespace zentory::screens::detail {

namespace {

constexpr int kFlashHundredths = 15;

// Falls back to the first copy when none is current, so copies must not be empty.
const Copy& copy_for(const PlacedElement& placed) {
  const Copy* c = placed.current_copy();
  return c != nullptr ? *c : placed.copies.front();
}

}  // namespace

Rect field_area(const Field& field) {
  const Element& e = field.element();
  if (field.kind() == ElementKind::kMenuField) {
    if (field.items.empty()) return Rect{1, 1, 1, 0};
    // The bar is clamped into the list: with 4 items, a bar of 9 gives the last item and -1 the
    // first.
    const PlacedElement& item = *field.items[static_cast<std::size_t>(
        std::clamp(field.bar, 0, static_cast<int>(field.items.size()) - 1))];
    const Copy& c = item.copies.front();
    return Rect{c.row, c.col, 1, item.element->width};
  }
  const Copy& c = copy_for(*field.placed);
  switch (field.kind()) {
    case ElementKind::kTextField:
    case ElementKind::kPointField:
      return Rect{c.row, c.col, e.height, e.width};
    case ElementKind::kMarkerField:
      return Rect{c.row, c.col, 1, 0};
    default:
      return Rect{c.row, c.col, 1, e.width};
  }
}

bool takes_input(const Field& field) {
  switch (field.kind()) {
    case ElementKind::kMarkerField:
      return false;
    case ElementKind::kEntryField:
      return field.element().picture != nullptr;
    case ElementKind::kMenuField:
      return !field.items.empty();
    case ElementKind::kPointField:
      for (int n = 1; n <= point_entries(field); ++n) {
        if (!point_entry_blank(field, n)) return true;
      }
      return false;
    default:
      return true;
  }
}

void show_value(Field& field) {
  const Element& e = field.element();
  const Rect area = field_area(field);
  const Copy& c = copy_for(*field.placed);
  if (field.kind() == ElementKind::kEntryField) {
    if (e.picture == nullptr) return;
    field.shown = entry_text_of_variable(e);
    field.holds_value = true;
    put_text(area.row, area.col, field.shown, c.colour, false);
  } else if (field.kind() == ElementKind::kTextField) {
    field.shown = text_field_of_variable(e);
    field.holds_value = true;
    // Row r starts at r * width in shown, so with a width of 20 row 2 begins at character 40.
    for (int r = 0; r < e.height; ++r) {
      put_text(
          area.row + r, area.col,
          std::string_view(field.shown)
              .substr(static_cast<std::size_t>(r * e.width), static_cast<std::size_t>(e.width)),
          c.colour, false);
    }
  }
}

void take_value(Field& field) {
  const Element& e = field.element();
  switch (field.kind()) {
    case ElementKind::kEntryField:
      // Until holds_value is set, shown does not stand for the variable, and storing it would
      // overwrite the variable's value.
      if (e.picture != nullptr && field.holds_value) store_entry_text(e, field.shown);
      break;
    case ElementKind::kTextField:
      if (field.holds_value) store_text_field(e, field.shown);
      break;
    case ElementKind::kMenuField:
      if (!field.items.empty()) {
        store_text(e.variable, field.items[static_cast<std::size_t>(field.bar)]->element->text);
      }
      break;
    default:
      break;
  }
}

bool holds_unread_text(const Field& field) {
  return field.kind() == ElementKind::kEntryField && field.element().picture != nullptr &&
         field.holds_value && !reads_back(field.element(), field.shown);
}

FieldKey next_field_key(const OpenScreen& screen) {
  for (;;) {
    const int key = read_translated();
    // Terminators are tested before the help keys, so F1 made a terminator ends the field instead
    // of opening help.
    if (is_terminator(key)) return FieldKey{key, true};
    if (key == terminal::kF1 || key == terminal::kShiftF1) {
      runtime::show_help(screen.help);
      continue;
    }
    return FieldKey{key, false};
  }
}

void flash(const Rect& area, Attr colour, Attr after) {
  recolour_rect(area, colour);
  // linger presents the display, which makes the first colour visible; the second one waits for
  // the next present.
  linger(kFlashHundredths);
  recolour_rect(area, after);
}

}  // namespace zentory::screens::detail
