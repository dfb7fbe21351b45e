// Menu fields: a bar over the items that follow the menu field. The bar starts on the
// item whose text is the field's variable (the first when none is). Arrows move to the
// nearest item that way, Home/End to the first/last item, Tab/Shift-Tab to the next/
// previous in element order. At an end, wrap goes round; without it, leaving the top or
// first item completes backward and leaving the bottom or last item completes forward
// without a choice. A typed character moves the bar to the next item, onward from the
// current one and round, whose hot key (first non-blank character, letters compared in
// upper case) it is; none: a beep. Enter chooses: CHOSEN_ENTRY and the item's text into
// the variable. Esc completes backward.
#include <algorithm>
#include <string>

#include "data/ascii_case.h"
#include "platform/terminal/keys.h"
#include "screen_engine/drawing.h"
#include "screen_engine/fields.h"
#include "screen_engine/open_screens/field_values.h"
#include "screen_engine/open_screens/layer_state.h"
#include "screen_engine/open_screens/menu_moves.h"
#include "screen_engine/screen.h"

namespace zentory::screen_engine::detail {

using open_screens::Copy;
using open_screens::Direction;
using open_screens::Field;
using open_screens::item_towards;
using open_screens::layer;
using open_screens::OpenScreen;
using open_screens::PlacedElement;
using open_screens::Rect;
using open_screens::store_text;
using open_screens::text_of;
using open_screens::wrapped_item;

namespace {

namespace k = terminal;

int hot_key(const PlacedElement& item) {
  const std::string& t = item.element->text;
  const auto first = t.find_first_not_of(' ');
  return first == std::string::npos ? -1 : data::ascii_upper(static_cast<unsigned char>(t[first]));
}

std::string_view trimmed(std::string_view s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

int starting_item(const Field& f) {
  const std::string selection = text_of(f.element().variable);
  for (int i = 0; i < static_cast<int>(f.items.size()); ++i) {
    // Compared as the variable holds it: an item longer than the variable is cut there
    // when chosen, and must still find its bar again.
    const std::string_view item = f.items[static_cast<std::size_t>(i)]->element->text;
    if (trimmed(item.substr(0, selection.size())) == trimmed(selection) && !selection.empty()) {
      return i;
    }
  }
  return 0;
}

std::vector<Rect> item_rects(const Field& f) {
  std::vector<Rect> rects;
  for (const PlacedElement* item : f.items) {
    const Copy& c = item->copies.front();
    rects.push_back(Rect{c.row, c.col, 1, item->element->width});
  }
  return rects;
}

void choose(Field& f) {
  layer().chosen_entry = f.bar + 1;
  store_text(f.element().variable, f.items[static_cast<std::size_t>(f.bar)]->element->text);
}

Rect menu_area(const Field& f) {
  if (f.items.empty()) return Rect{1, 1, 1, 0};
  const PlacedElement& item = *f.items[static_cast<std::size_t>(
      std::clamp(f.bar, 0, static_cast<int>(f.items.size()) - 1))];
  const Copy& c = item.copies.front();
  return Rect{c.row, c.col, 1, item.element->width};
}

bool menu_takes_input(const Field& f) {
  return !f.items.empty();
}

void take_menu_field(Field& f) {
  if (!f.items.empty()) {
    store_text(f.element().variable, f.items[static_cast<std::size_t>(f.bar)]->element->text);
  }
}

Completion run_menu_field(OpenScreen& s, Field& f) {
  const int count = static_cast<int>(f.items.size());
  const bool wrap = f.element().options.wrap;
  const std::vector<Rect> rects = item_rects(f);
  f.bar = starting_item(f);
  s.cursor_area = rects[static_cast<std::size_t>(f.bar)];

  const auto move_to = [&](int item) {
    paint_menu_item(*f.items[static_cast<std::size_t>(f.bar)], false);
    f.bar = item;
    s.cursor_area = rects[static_cast<std::size_t>(f.bar)];
  };
  const auto leave = [&](Way way, int key) {
    paint_menu_item(*f.items[static_cast<std::size_t>(f.bar)], false);
    return Completion{way, key};
  };
  // Forward past the last item without wrap: the field completes with no choice.
  const auto past_end = [&](int key) {
    layer().chosen_entry = 0;
    return leave(Way::kForward, key);
  };

  for (;;) {
    paint_menu_item(*f.items[static_cast<std::size_t>(f.bar)], true);
    const FieldKey in = next_field_key(s);
    if (in.terminator) return leave(Way::kForward, in.key);
    const int key = in.key;
    switch (key) {
      case k::kEnter:
        choose(f);
        return leave(Way::kForward, key);
      case k::kEsc:
        return leave(Way::kBackward, key);
      case k::kHome:
        move_to(0);
        continue;
      case k::kEnd:
        move_to(count - 1);
        continue;
      case k::kTab:
        if (f.bar + 1 < count)
          move_to(f.bar + 1);
        else if (wrap)
          move_to(0);
        else
          return past_end(key);
        continue;
      case k::kShiftTab:
        if (f.bar > 0)
          move_to(f.bar - 1);
        else if (wrap)
          move_to(count - 1);
        else
          return leave(Way::kBackward, key);
        continue;
      case k::kUp:
      case k::kDown:
      case k::kLeft:
      case k::kRight: {
        const Direction d = key == k::kUp     ? Direction::kUp
                            : key == k::kDown ? Direction::kDown
                            : key == k::kLeft ? Direction::kLeft
                                              : Direction::kRight;
        if (const auto next = item_towards(rects, f.bar, d)) {
          move_to(*next);
        } else if (d == Direction::kUp || d == Direction::kDown) {
          if (wrap)
            move_to(wrapped_item(rects, f.bar, d));
          else if (d == Direction::kUp)
            return leave(Way::kBackward, key);
          else
            return past_end(key);
        }
        continue;
      }
      default:
        break;
    }
    if (k::is_typed_character(key)) {
      bool found = false;
      for (int step = 1; step <= count && !found; ++step) {
        const int i = (f.bar + step) % count;
        if (hot_key(*f.items[static_cast<std::size_t>(i)]) == data::ascii_upper(key)) {
          move_to(i);
          found = true;
        }
      }
      if (!found) BEEP();
      continue;
    }
    BEEP();
  }
}

bool finish_menu_field(OpenScreen&, Field& f) {
  if (f.items.empty()) return true;
  f.bar = starting_item(f);
  choose(f);
  return true;
}

}  // namespace

const FieldKind kMenuFieldKind{
    .area = menu_area,
    .takes_input = menu_takes_input,
    .show = no_value,
    .take = take_menu_field,
    .run = run_menu_field,
    .finish = finish_menu_field,
    .draw = draws_nothing,
    .holds_unread_text = never_unread,
};

}  // namespace zentory::screen_engine::detail
