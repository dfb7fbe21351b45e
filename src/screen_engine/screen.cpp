// Opening, closing and nesting screens, and the drawing operations on the current one.
//
// Open screens form a stack with the innermost last. A Screen handle names its entry
// by serial number, so a handle whose screen is already gone (dropped by a full screen,
// or reopened) closes nothing. Closing restores what a window covered unless the stack
// unwinds because the run control abandons the procedures (restart, quit): then the
// screens are dropped as they are.
#include "screen_engine/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

#include "platform/runtime/run_control.h"
#include "screen_engine/drawing.h"
#include "screen_engine/fields.h"
#include "screen_engine/open_screens/layer_state.h"
#include "screen_engine/open_screens/placement.h"

namespace zentory::screen_engine {

using open_screens::Copy;
using open_screens::current_screen;
using open_screens::Field;
using open_screens::layer;
using open_screens::OpenScreen;
using open_screens::place_window;
using open_screens::PlacedElement;
using open_screens::Rect;

namespace {

void restore_beneath(OpenScreen& s) {
  detail::settle(s);
  if (s.full) return;
  detail::restore_rect(s.window, s.beneath);
  runtime::display().cursor = s.saved_cursor;
}

// Closes the screens from position `index` of the stack upwards, innermost first.
void close_from(std::size_t index, bool restore) {
  auto& screens = layer().screens;
  while (screens.size() > index) {
    if (restore) restore_beneath(*screens.back());
    screens.pop_back();
  }
}

std::optional<std::size_t> position_of(std::uint64_t serial) {
  const auto& screens = layer().screens;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    if (screens[i]->serial == serial) return i;
  }
  return std::nullopt;
}

// The area a window opened from the current screen is placed next to.
std::optional<Rect> placement_anchor() {
  OpenScreen* s = current_screen();
  if (s == nullptr) return std::nullopt;
  if (s->cursor_area) return s->cursor_area;
  if (const Field* f = s->field(s->current_field)) return detail::field_area(*f);
  return std::nullopt;
}

// Number to text without a picture: the decimal digits, a "-" when negative.
std::string plain_number(double value) {
  char buffer[64];
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18) {
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
  }
  return buffer;
}

std::string fit(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
  out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return out;
}

// The copy of display element `id` that assignments go to, or nothing.
std::pair<PlacedElement*, int> display_target(int id) {
  OpenScreen* s = current_screen();
  if (s == nullptr) return {nullptr, -1};
  PlacedElement* placed = s->element_with_id(id);
  if (placed == nullptr) return {nullptr, -1};
  return {placed, placed->current_copy_index()};
}

void assign_shown(int id, std::string shown) {
  auto [placed, copy] = display_target(id);
  if (placed == nullptr || copy < 0) return;
  const Copy& c = placed->copies[static_cast<std::size_t>(copy)];
  detail::settle_over(Rect{c.row, c.col, 1, placed->element->width});
  placed->shown[static_cast<std::size_t>(copy)] = std::move(shown);
  detail::paint_shown(*placed, copy);
}

Rect element_area(ElementId element) {
  auto [placed, copy] = display_target(element.id);
  if (placed == nullptr) return Rect{0, 0, 0, 0};
  const Copy& c = placed->copies[static_cast<std::size_t>(std::max(copy, 0))];
  return Rect{c.row, c.col, 1, placed->element->width};
}

Rect numbered_field_area(int field) {
  OpenScreen* s = current_screen();
  const Field* f = s ? s->field(field) : nullptr;
  return f ? detail::field_area(*f) : Rect{0, 0, 0, 0};
}

}  // namespace

Screen::Screen(Screen&& other) noexcept
    : serial_(std::exchange(other.serial_, 0)), exceptions_(other.exceptions_) {}

Screen::~Screen() {
  if (serial_ == 0) return;
  const auto index = position_of(serial_);
  if (!index) return;
  // Unwinding past the procedure (restart or quit): drop without restoring.
  close_from(*index, std::uncaught_exceptions() <= exceptions_);
}

void Screen::close() {
  if (serial_ == 0) return;
  if (const auto index = position_of(std::exchange(serial_, 0))) close_from(*index, true);
}

Screen OPEN_SCREEN(const ScreenDefinition& definition) {
  auto& state = layer();
  detail::settle_current();
  // A procedure opening its screen again closes the one it had.
  for (std::size_t i = 0; i < state.screens.size(); ++i) {
    if (state.screens[i]->definition == &definition) {
      close_from(i, true);
      break;
    }
  }
  const bool full = definition.rows <= 0;
  if (full) close_from(0, false);

  const std::optional<Rect> anchor = full ? std::nullopt : placement_anchor();
  const std::string inherited_help = current_screen() ? current_screen()->help : std::string();

  auto s = std::make_unique<OpenScreen>();
  s->serial = state.next_serial++;
  s->definition = &definition;
  s->full = full;
  s->window =
      place_window(definition.rows, definition.cols, definition.top, definition.left, anchor);
  // Fixed windows are laid out in absolute positions, placed ones relative to themselves.
  const bool fixed = full || (definition.top && definition.left);
  s->row_offset = fixed ? 0 : s->window.row - 1;
  s->col_offset = fixed ? 0 : s->window.col - 1;
  s->saved_cursor = runtime::display().cursor;
  if (!full) s->beneath = detail::save_rect(s->window);
  if (definition.popup)
    s->saved_display = std::make_unique<terminal::CellScreen>(runtime::display());
  s->help = definition.help.empty() ? inherited_help : definition.help;

  state.screens.push_back(std::move(s));
  OpenScreen& opened = *state.screens.back();
  detail::draw_screen(opened);
  opened.current_field = 1;
  opened.completed_field = 0;
  state.last_key = 0;
  return Screen(opened.serial, std::uncaught_exceptions());
}

void HIDE_CURSOR() {
  runtime::display().cursor.visible = false;
}

void PLACE_CURSOR(int row, int col) {
  runtime::display().cursor = terminal::Cursor{row, col, true};
}

int FIELD_ROW(int field) {
  return numbered_field_area(field).row;
}
int FIELD_COL(int field) {
  return numbered_field_area(field).col;
}
int FIELD_HEIGHT(int field) {
  return numbered_field_area(field).height;
}
int FIELD_WIDTH(int field) {
  return numbered_field_area(field).width;
}
int FIELD_ROW(ElementId element) {
  return element_area(element).row;
}
int FIELD_COL(ElementId element) {
  return element_area(element).col;
}
int FIELD_HEIGHT(ElementId element) {
  return element_area(element).height;
}
int FIELD_WIDTH(ElementId element) {
  return element_area(element).width;
}

void BLANK_AREA(int row, int col, int rows, int cols) {
  detail::settle_over(Rect{row, col, rows, cols});
  for (int r = row; r < row + rows; ++r) {
    for (int c = col; c < col + cols; ++c) {
      runtime::display().set(r, c, terminal::Cell{' ', detail::current_colour_at(r, c)});
    }
  }
}

void BLANK_AREA() {
  BLANK_AREA(1, 1, terminal::kRows, terminal::kCols);
}

void SCROLL_AREA(int row, int col, int rows, int cols, int n) {
  if (n == 0 || rows <= 0 || cols <= 0) return;
  detail::settle_over(Rect{row, col, rows, cols});
  terminal::CellScreen& d = runtime::display();
  const int shift = std::abs(n);
  if (shift >= rows) {
    BLANK_AREA(row, col, rows, cols);
    return;
  }
  // Up: row r takes row r + n, top to bottom; down: the mirror image, bottom to top.
  for (int k = 0; k < rows - shift; ++k) {
    const int to = n > 0 ? row + k : row + rows - 1 - k;
    const int from = n > 0 ? to + shift : to - shift;
    for (int c = col; c < col + cols; ++c) d.set(to, c, d.at(from, c));
  }
  BLANK_AREA(n > 0 ? row + rows - shift : row, col, shift, cols);
}

void SHOW(int row, int col, std::string_view text) {
  detail::settle_over(Rect{row, col, 1, static_cast<int>(text.size())});
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    runtime::display().set(
        row, c,
        terminal::Cell{static_cast<std::uint8_t>(text[i]), detail::current_colour_at(row, c)});
  }
}

void BEEP() {
  runtime::backend().beep();
}

void SET_DISPLAY(int id, double value) {
  auto [placed, copy] = display_target(id);
  if (placed == nullptr) return;
  const Element& e = *placed->element;
  assign_shown(id, e.kind == ElementKind::kDisplayField && e.picture != nullptr
                       ? fit(e.picture->format(value), e.width)
                       : fit(plain_number(value), e.width));
}

void SET_DISPLAY_TEXT(int id, std::string_view text) {
  auto [placed, copy] = display_target(id);
  if (placed == nullptr) return;
  // A text is shown as it is, whatever the field's picture (a typed locator stays
  // left-aligned in a numeric display).
  assign_shown(id, fit(text, placed->element->width));
}

std::string DISPLAY_TEXT(int id) {
  auto [placed, copy] = display_target(id);
  if (placed == nullptr || copy < 0) return std::string();
  return placed->shown[static_cast<std::size_t>(copy)];
}

void reset_screen_layer() {
  auto& state = layer();
  state.screens.clear();
  state.key_map.clear();
  state.terminators.clear();
  state.last_key = 0;
  state.chosen_entry = 0;
  state.insert_mode = false;
  state.returned_keys.clear();
}

}  // namespace zentory::screen_engine
