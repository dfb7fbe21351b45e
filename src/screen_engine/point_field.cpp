// Point fields: a bar over the entries (copies) of a repeat group. Entries whose whole
// area is blank are skipped by every move and cannot be chosen; a bar starting on one
// goes to the first entry that is not. Up/Down move within the column and, past its
// top or bottom, complete the field forward with that key (with wrap: round the
// column); Left/Right move a column, round from the last to the first; Home/End go to
// the first/last entry, Tab/Shift-Tab to the next/previous one. Enter, Backspace, PgUp,
// PgDn, Ins, Del, Ctrl-PgUp, Ctrl-PgDn and every character complete the field forward
// with that key; Esc completes backward; anything else beeps. On forward completion
// the entry goes into the group's index variable and CHOSEN_ENTRY, and the bar stays
// on the display until something is drawn over it.
#include <algorithm>
#include <optional>

#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "screen_engine/drawing.h"
#include "screen_engine/fields.h"
#include "screen_engine/open_screens/layer_state.h"
#include "screen_engine/screen.h"

namespace zentory::screen_engine::detail {

using open_screens::Copy;
using open_screens::Field;
using open_screens::layer;
using open_screens::LingeringBar;
using open_screens::OpenScreen;
using open_screens::Rect;

namespace {

namespace k = terminal;

int down_of(const Field& f) {
  return f.placed->group ? std::max(f.placed->group->down, 1) : 1;
}
int across_of(const Field& f) {
  return f.placed->group ? std::max(f.placed->group->across, 1) : 1;
}

// Whether entry n (1-based) of the group shows nothing but blanks.
bool point_entry_blank(const Field& f, int entry);

Rect entry_rect(const Field& f, int entry) {
  const Copy& c = f.placed->copies[static_cast<std::size_t>(entry - 1)];
  return Rect{c.row, c.col, f.element().height, f.element().width};
}

bool completes_forward(int key) {
  switch (key) {
    case k::kEnter:
    case k::kBackspace:
    case k::kPgUp:
    case k::kPgDn:
    case k::kIns:
    case k::kDel:
    case k::kCtrlPgUp:
    case k::kCtrlPgDn:
      return true;
    default:
      return k::is_typed_character(key);
  }
}

class Entries {
 public:
  explicit Entries(const Field& f) : f_(f), down_(down_of(f)), across_(across_of(f)) {}
  bool usable(int entry) const {
    return entry >= 1 && entry <= down_ * across_ && !point_entry_blank(f_, entry);
  }
  int entry(int row, int col) const { return col * down_ + row + 1; }
  int row_of(int entry) const { return (entry - 1) % down_; }
  int col_of(int entry) const { return (entry - 1) / down_; }
  int count() const { return down_ * across_; }

  std::optional<int> first_from(int entry, int step) const {
    for (int n = entry; n >= 1 && n <= count(); n += step) {
      if (usable(n)) return n;
    }
    return std::nullopt;
  }
  // The next usable entry up or down the column, or nothing at its end.
  std::optional<int> in_column(int from, int step) const {
    const int col = col_of(from);
    for (int row = row_of(from) + step; row >= 0 && row < down_; row += step) {
      if (usable(entry(row, col))) return entry(row, col);
    }
    return std::nullopt;
  }
  std::optional<int> column_end(int from, bool top) const {
    const int col = col_of(from);
    for (int i = 0; i < down_; ++i) {
      const int row = top ? i : down_ - 1 - i;
      if (usable(entry(row, col))) return entry(row, col);
    }
    return std::nullopt;
  }
  // The usable entry nearest the same row in the next column that has one, round.
  std::optional<int> across_to(int from, int step) const {
    const int row = row_of(from);
    for (int i = 1; i < across_; ++i) {
      const int col = ((col_of(from) + step * i) % across_ + across_) % across_;
      for (int d = 0; d < down_; ++d) {
        for (const int r : {row - d, row + d}) {
          if (r >= 0 && r < down_ && usable(entry(r, col))) return entry(r, col);
        }
      }
    }
    return std::nullopt;
  }

 private:
  const Field& f_;
  int down_;
  int across_;
};

int point_entries(const Field& f) {
  return down_of(f) * across_of(f);
}

bool point_entry_blank(const Field& f, int entry) {
  if (entry < 1 || entry > static_cast<int>(f.placed->copies.size())) return true;
  const Rect r = entry_rect(f, entry);
  for (int row = r.row; row < r.row + r.height; ++row) {
    for (int col = r.col; col < r.col + r.width; ++col) {
      const std::uint8_t ch = runtime::display().at(row, col).ch;
      if (ch != ' ' && ch != 0) return false;
    }
  }
  return true;
}

// Entries all blank: nothing to choose, and the field completes at once.
bool point_takes_input(const Field& f) {
  for (int n = 1; n <= point_entries(f); ++n) {
    if (!point_entry_blank(f, n)) return true;
  }
  return false;
}

Completion run_point_field(OpenScreen& s, Field& f) {
  const Entries entries(f);
  int* index = f.placed->group ? f.placed->group->index : nullptr;
  const bool wrap = f.element().options.wrap;
  int at = index != nullptr ? *index : 1;
  if (!entries.usable(at)) at = entries.first_from(1, +1).value_or(1);

  const auto complete = [&](Way way, int key, const Rect& bar,
                            std::vector<terminal::Cell> beneath) {
    if (way == Way::kForward) {
      if (index != nullptr) *index = at;
      layer().chosen_entry = at;
      s.lingering_bar = LingeringBar{bar, std::move(beneath)};
    } else {
      restore_rect(bar, beneath);
    }
    return Completion{way, key};
  };

  for (;;) {
    const Rect bar = entry_rect(f, at);
    s.cursor_area = bar;
    std::vector<terminal::Cell> beneath = save_rect(bar);
    recolour_rect(bar, f.placed->copies[static_cast<std::size_t>(at - 1)].selected);
    const FieldKey in = next_field_key(s);
    if (in.terminator) return complete(Way::kForward, in.key, bar, std::move(beneath));
    const int key = in.key;
    if (completes_forward(key)) return complete(Way::kForward, key, bar, std::move(beneath));
    if (key == k::kEsc) return complete(Way::kBackward, key, bar, std::move(beneath));

    std::optional<int> next;
    switch (key) {
      case k::kUp:
      case k::kDown: {
        const int step = key == k::kUp ? -1 : +1;
        next = entries.in_column(at, step);
        if (!next && wrap) next = entries.column_end(at, key == k::kDown);
        if (!next) return complete(Way::kForward, key, bar, std::move(beneath));
        break;
      }
      case k::kLeft:
        next = entries.across_to(at, -1);
        break;
      case k::kRight:
        next = entries.across_to(at, +1);
        break;
      case k::kHome:
        next = entries.first_from(1, +1);
        break;
      case k::kEnd:
        next = entries.first_from(entries.count(), -1);
        break;
      case k::kTab:
        next = entries.first_from(at + 1, +1);
        if (!next && wrap) next = entries.first_from(1, +1);
        break;
      case k::kShiftTab:
        next = entries.first_from(at - 1, -1);
        if (!next && wrap) next = entries.first_from(entries.count(), -1);
        break;
      default:
        BEEP();
        break;
    }
    restore_rect(bar, beneath);
    if (next) at = *next;
  }
}

bool finish_point_field(OpenScreen&, Field& f) {
  const Entries entries(f);
  int* index = f.placed->group ? f.placed->group->index : nullptr;
  int at = index != nullptr ? *index : 1;
  if (!entries.usable(at)) {
    const auto first = entries.first_from(1, +1);
    if (!first) return true;
    at = *first;
  }
  if (index != nullptr) *index = at;
  layer().chosen_entry = at;
  return true;
}

}  // namespace

const FieldKind kPointFieldKind{
    .area = block_area,
    .takes_input = point_takes_input,
    .show = no_value,
    .take = no_value,
    .run = run_point_field,
    .finish = finish_point_field,
    .draw = draws_nothing,
    .holds_unread_text = never_unread,
};

}  // namespace zentory::screen_engine::detail
