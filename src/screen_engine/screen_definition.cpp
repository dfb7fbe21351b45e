/*
 * Builds the element lists that screen tables are made of. Nothing here draws or keeps state:
 * every function returns plain values, except append(), which extends the list it is given.
 * Single-element builders start from make() and set what their kind needs, leaving the rest at the
 * Element defaults. The frame builders are layered on them: hline() and sides() yield text
 * elements, box() and divided_box() join those into frames, and shadowed_box() adds colour areas
 * around a box. Drawing follows list order, so the order in which pieces are appended is part of
 * the result.
 */
#include "screen_engine/screen_definition.h"

#include <algorithm>
#include <utility>

namespace zentory::screen_engine {

namespace {

// Height stays 1 and width 0 unless the calling builder sets them, so a marker or menu element
// keeps width 0.
Element make(ElementKind kind, int row, int col) {
  Element e;
  e.kind = kind;
  e.row = row;
  e.col = col;
  return e;
}

struct LineGlyphs {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

constexpr LineGlyphs glyphs_of(Line line) {
  using namespace glyphs;
  return line == Line::kDouble
             ? LineGlyphs{kDoubleTopLeft,     kDoubleTopRight,   kDoubleBottomLeft,
                          kDoubleBottomRight, kDoubleHorizontal, kDoubleVertical}
             : LineGlyphs{kSingleTopLeft,     kSingleTopRight,   kSingleBottomLeft,
                          kSingleBottomRight, kSingleHorizontal, kSingleVertical};
}

}  // namespace

ScreenDefinition fixed_window(int top, int left, int rows, int cols, Attr base) {
  ScreenDefinition s;
  s.rows = rows;
  s.cols = cols;
  s.top = top;
  s.left = left;
  s.base = base;
  return s;
}

ScreenDefinition shadowed_popup(int top, int left, int frame_rows, int frame_cols, Attr colour,
                                Attr shadow) {
  // The extra row and column make room for the shadow: a 10 x 30 box gets an 11 x 31 window.
  ScreenDefinition s = fixed_window(top, left, frame_rows + 1, frame_cols + 1, colour);
  s.popup = true;
  s.elements = shadowed_box(top, left, frame_rows, frame_cols, Line::kDouble, colour, shadow);
  return s;
}

ScreenDefinition shadowed_popup(int frame_rows, int frame_cols, Attr colour, Attr shadow) {
  // A placed window's positions count from its own top-left corner, (1, 1).
  ScreenDefinition s = shadowed_popup(1, 1, frame_rows, frame_cols, colour, shadow);
  // Cleared only after the elements are built: they keep their coordinates counted from (1, 1),
  // while the missing position marks the window as one to be placed.
  s.top.reset();
  s.left.reset();
  return s;
}

Element area(int row, int col, int height, int width, Attr colour) {
  Element e = make(ElementKind::kColourArea, row, col);
  e.height = height;
  e.width = width;
  e.colour = colour;
  return e;
}

Element transparent_area(int row, int col, int height, int width) {
  Element e = make(ElementKind::kColourArea, row, col);
  e.height = height;
  e.width = width;
  e.transparent = true;
  return e;
}

Element text(int row, int col, std::string_view text, int colour) {
  Element e = make(ElementKind::kText, row, col);
  e.text = std::string(text);
  // One cell per byte; zero bytes count too, since the view carries its own length.
  e.width = static_cast<int>(e.text.size());
  e.colour = colour;
  return e;
}

Element screen_string(int id, int row, int col, int width, int colour) {
  Element e = make(ElementKind::kScreenString, row, col);
  e.id = id;
  e.width = width;
  e.colour = colour;
  return e;
}

Element display(int id, int row, int col, const data::Picture& picture, int colour) {
  Element e = make(ElementKind::kDisplayField, row, col);
  e.id = id;
  e.picture = &picture;
  e.width = picture.length();
  e.colour = colour;
  return e;
}

Element entry(int row, int col, const data::Picture& picture, Variable variable, int colour,
              int selected, FieldOptions options) {
  Element e = make(ElementKind::kEntryField, row, col);
  e.picture = &picture;
  e.width = picture.length();
  e.variable = variable;
  e.colour = colour;
  e.selected = selected;
  e.options = options;
  return e;
}

Element marker(int row, int col) {
  return make(ElementKind::kMarkerField, row, col);
}

// The row and column of 1 are not a choice of place: the bar stands over the menu items, which
// must come after this element in the list.
Element menu(Variable selection, FieldOptions options) {
  Element e = make(ElementKind::kMenuField, 1, 1);
  e.variable = selection;
  e.options = options;
  return e;
}

Element menu_item(int row, int col, std::string_view text, int colour, int selected,
                  int bar_width) {
  Element e = make(ElementKind::kMenuItem, row, col);
  e.text = std::string(text);
  // Zero or less means as wide as the text: "Quit" gives a bar of 4 cells, and with bar_width 12
  // it gives 12.
  e.width = bar_width > 0 ? bar_width : static_cast<int>(e.text.size());
  e.colour = colour;
  e.selected = selected;
  return e;
}

Element pause(int row, int col, std::string_view prompt, int colour) {
  Element e = make(ElementKind::kPauseField, row, col);
  e.text = std::string(prompt);
  e.width = static_cast<int>(e.text.size());
  e.colour = colour;
  return e;
}

Element point(int row, int col, int height, int width, int group, int selected, int back_to,
              FieldOptions options) {
  Element e = make(ElementKind::kPointField, row, col);
  e.height = height;
  e.width = width;
  e.group = group;
  e.selected = selected;
  e.back_to = back_to;
  e.options = options;
  return e;
}

Element text_field(int row, int col, int rows, int cols, Variable variable, int colour,
                   int selected, FieldOptions options) {
  Element e = make(ElementKind::kTextField, row, col);
  e.height = rows;
  e.width = cols;
  e.variable = variable;
  e.colour = colour;
  e.selected = selected;
  e.options = options;
  return e;
}

// Replaces any group already set. For a point field that is the group its bar runs over, not just
// one it is drawn in.
Element in_group(int group, Element element) {
  element.group = group;
  return element;
}

Element hline(int row, int col, int width, char left, char fill, char right, int colour) {
  // A negative width gives an empty text. Width 1 shows just the left end, width 2 both ends
  // without fill, and width 5 the left end, three fills and the right end.
  std::string line(static_cast<std::size_t>(std::max(width, 0)), fill);
  if (width >= 1) line.front() = left;
  if (width >= 2) line.back() = right;
  return text(row, col, line, colour);
}

std::vector<Element> sides(int top, int bottom, int left_col, int right_col, Line line,
                           int colour) {
  const char bar = glyphs_of(line).vertical;
  const int width = right_col - left_col + 1;
  // At least one character, because front() and back() need a non-empty string; at width 1 both
  // write the same cell.
  std::string row_text(static_cast<std::size_t>(std::max(width, 1)), kTransparent);
  row_text.front() = bar;
  row_text.back() = bar;
  std::vector<Element> out;
  // When `top` is below `bottom` on the screen (top > bottom) no rows are added; box() and
  // divided_box() rely on this where no side rows are left.
  for (int row = top; row <= bottom; ++row) out.push_back(text(row, left_col, row_text, colour));
  return out;
}

std::vector<Element> box(int top, int left, int height, int width, Line line, int colour) {
  const LineGlyphs g = glyphs_of(line);
  std::vector<Element> out;
  out.push_back(hline(top, left, width, g.top_left, g.horizontal, g.top_right, colour));
  // A box at row 5 with height 4 has its edges on rows 5 and 8 and sides on 6 and 7. Heights 1 and
  // 2 get no sides, and height 1 no bottom edge either.
  append(out, sides(top + 1, top + height - 2, left, left + width - 1, line, colour));
  if (height >= 2) {
    out.push_back(
        hline(top + height - 1, left, width, g.bottom_left, g.horizontal, g.bottom_right, colour));
  }
  return out;
}

Element double_divider(int row, int left, int width, int colour) {
  return hline(row, left, width, glyphs::kDoubleTeeRight, glyphs::kDoubleHorizontal,
               glyphs::kDoubleTeeLeft, colour);
}

std::vector<Element> title_bar_frame(int divider1, int divider2, int colour) {
  using namespace glyphs;
  const auto row = [&](char left, char fill, char divider, char right) {
    std::string r(80, fill);
    r.front() = left;
    r.back() = right;
    // Columns count from 1 and the string from 0, so divider 20 is written at index 19. The index
    // is unchecked: both dividers must lie within 1 to 80, and one at either end would replace the
    // corner.
    r[static_cast<std::size_t>(divider1 - 1)] = r[static_cast<std::size_t>(divider2 - 1)] = divider;
    return r;
  };
  std::vector<Element> out;
  out.push_back(
      text(1, 1, row(kDoubleTopLeft, kDoubleHorizontal, kDoubleTeeDown, kDoubleTopRight), colour));
  for (int r = 2; r <= 3; ++r) {
    out.push_back(
        text(r, 1, row(kDoubleVertical, kTransparent, kDoubleVertical, kDoubleVertical), colour));
  }
  out.push_back(
      text(4, 1, row(kDoubleTeeRight, kDoubleHorizontal, kDoubleTeeUp, kDoubleTeeLeft), colour));
  return out;
}

std::vector<Element> divided_box(int top, int left, int height, int width,
                                 const std::vector<int>& divider_rows, int colour) {
  using namespace glyphs;
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  std::vector<Element> out;
  out.push_back(
      hline(top, left, width, kDoubleTopLeft, kDoubleHorizontal, kDoubleTopRight, colour));
  // First row still without sides. With top 1, height 10 and dividers {3, 7}, the sides fill row
  // 2, rows 4 to 6 and rows 8 to 9. The divider rows must ascend, or sides would be drawn over a
  // divider or left out.
  int sides_from = top + 1;
  for (const int row : divider_rows) {
    append(out, sides(sides_from, row - 1, left, right, Line::kDouble, colour));
    out.push_back(double_divider(row, left, width, colour));
    sides_from = row + 1;
  }
  append(out, sides(sides_from, bottom - 1, left, right, Line::kDouble, colour));
  out.push_back(
      hline(bottom, left, width, kDoubleBottomLeft, kDoubleHorizontal, kDoubleBottomRight, colour));
  return out;
}

std::vector<Element> drop_shadow(int top, int left, int height, int width, Attr colour, int depth) {
  std::vector<Element> out;
  // For a 4 x 20 box at (5, 10) and depth 1, this strip covers rows 6 to 8 of column 30, and the
  // one below covers row 9 from column 11 to 30. A box one row high has no side strip.
  if (height > 1) out.push_back(area(top + 1, left + width, height - 1, depth, colour));
  out.push_back(area(top + height, left + depth, 1, width, colour));
  return out;
}

std::vector<Element> shadow_corners(int top, int left, int height, int width, int depth) {
  return {transparent_area(top, left + width, 1, depth),
          transparent_area(top + height, left, 1, depth)};
}

// With the default depth of 1 the three pieces do not overlap, and together they account for each
// cell of a rectangle one row and one column larger than the box, the size of window
// shadowed_popup() opens.
std::vector<Element> shadowed_box(int top, int left, int height, int width, Line line, Attr colour,
                                  Attr shadow) {
  std::vector<Element> out = box(top, left, height, width, line, colour);
  append(out, drop_shadow(top, left, height, width, shadow));
  append(out, shadow_corners(top, left, height, width));
  return out;
}

// `more` is taken by value so that its elements, with their strings, can be moved out; a caller's
// named list is copied first and stays intact.
void append(std::vector<Element>& elements, std::vector<Element> more) {
  elements.insert(elements.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
}

}  // namespace zentory::screen_engine
