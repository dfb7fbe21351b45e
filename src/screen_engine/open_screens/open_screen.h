// What an open screen holds while its procedure runs: where it landed, what it covers,
// the colour map of its first drawing pass, the resolved copies of its elements, its
// fields with their run state, and the accept loop's position in them.
// Internal to the screen layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/cell_screen.h"
#include "screen_engine/screen_definition.h"

namespace zentory::screen_engine::open_screens {

struct Rect {
  int row = 1;
  int col = 1;
  int height = 1;
  int width = 0;
};

// One drawn copy of an element (elements outside repeat groups have exactly one).
struct Copy {
  int row = 1;  // absolute
  int col = 1;
  Attr colour = 0;    // resolved: own colour or colour from beneath, modifiers applied
  Attr selected = 0;  // input fields and menu items
};

struct PlacedElement {
  const Element* element = nullptr;
  const RepeatGroup* group = nullptr;  // null outside repeat groups
  std::vector<Copy> copies;
  // Display fields and screen strings: the characters each copy shows.
  std::vector<std::string> shown;

  // The copy the group's index variable names (the only copy outside groups); null
  // when the index is out of range.
  const Copy* current_copy() const;
  int current_copy_index() const;  // -1 when out of range
};

// A field of the accept loop (entry, marker, menu, pause, point and text fields).
struct Field {
  int number = 0;
  PlacedElement* placed = nullptr;
  const Element& element() const { return *placed->element; }
  ElementKind kind() const { return placed->element->kind; }

  // Entry and text fields: the characters the field shows (text fields row by row), and
  // whether they are a value yet (shown, reached or taken input) rather than the blank
  // the screen was drawn with, which must never overwrite a variable.
  std::string shown;
  bool holds_value = false;
  // Menu fields: the items in element order, and the item under the bar (0-based).
  std::vector<PlacedElement*> items;
  int bar = 0;
};

// A point field's bar left on the display after the field completed, so that the list
// keeps its highlight while the procedure works; taken off before anything else draws.
struct LingeringBar {
  Rect area;
  std::vector<terminal::Cell> beneath;
};

struct OpenScreen {
  std::uint64_t serial = 0;
  const ScreenDefinition* definition = nullptr;
  bool full = false;  // rows 0: the whole display, nothing saved beneath
  Rect window;
  // Added to the builders' positions: 0 for fixed windows, which use absolute positions.
  int row_offset = 0;
  int col_offset = 0;

  std::vector<terminal::Cell> beneath;  // the window's rectangle before it was drawn
  std::unique_ptr<terminal::CellScreen> saved_display;  // pop-ups: the whole display
  terminal::Cursor saved_cursor;
  std::array<Attr, terminal::kRows * terminal::kCols> colour_map{};

  std::vector<PlacedElement> elements;  // parallel to definition->elements
  std::vector<Field> fields;

  int current_field = 1;  // where the next ACCEPT starts
  int completed_field = 0;
  bool finishing = false;
  std::string help;
  // The field or area the cursor was last in: a window opened from here lands next to it.
  std::optional<Rect> cursor_area;
  std::optional<LingeringBar> lingering_bar;

  Attr map_at(int row, int col) const;
  Field* field(int number);
  PlacedElement* element_with_id(int id);
};

}  // namespace zentory::screen_engine::open_screens
