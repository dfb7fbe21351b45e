// Screen definitions are data: a window (size, optional fixed position, base colour,
// help topic, pop-up flag) and an ordered list of elements. Drawing order and field
// order both follow the list. Each screen of the program is one such table, written
// with the builders below so that it reads like the layout table it implements.
//
// Positions given to the builders are ABSOLUTE screen rows and columns (1-based) for
// windows with a fixed position (every full screen and every fixed pop-up); for a
// window placed next to the current field they are relative to the window's top-left
// corner (row 1, column 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/fixed_text.h"
#include "data/picture.h"
#include "platform/terminal/frame_glyphs.h"
#include "screen_engine/colours.h"

namespace zentory::screen_engine {

// Take the colour already painted at the element's first cell.
inline constexpr int kFromBeneath = -1;
// An input field's selected colour: its normal colour with fore- and background swapped.
inline constexpr int kSwapColours = -2;

// A text variable of any fixed length (record fields, selection variables).
struct TextVariable {
  char* data = nullptr;
  int length = 0;
  template <std::size_t N>
  TextVariable(data::FixedText<N>& text)  // NOLINT: binds like a reference
      : data(text.data()), length(static_cast<int>(N)) {}
  TextVariable() = default;
};

// What an entry, text or menu field reads from and writes to.
using Variable = std::variant<std::monostate, TextVariable, std::int16_t*, std::uint8_t*,
                              std::int32_t*, double*>;

struct FieldOptions {
  bool required = false;
  bool wrap = false;
  bool left_justify = false;
  bool upper_case = false;
  bool number_lock = false;
  bool insert_mode = false;     // typing mode on entering the field
  bool overwrite_mode = false;  // neither: the current mode stays
};

enum class ElementKind {
  kColourArea,    // height x width of blanks in `colour`; `transparent` shows what was beneath
  kText,          // `text`; byte 0 is transparent
  kScreenString,  // blank text of `width` the procedure fills (id)
  kDisplayField,  // a value through `picture` (id)
  kMenuItem,      // an item of the preceding menu field; hot key = first non-blank
  kEntryField,    // input through `picture` into `variable`
  kMarkerField,   // never takes input
  kMenuField,     // a bar over the menu items that follow it
  kPauseField,    // shows `text` as a prompt, waits for one key
  kPointField,    // a bar of height x width over the copies of repeat group `group`
  kTextField,     // multi-line input, height rows x width columns, into `variable`
};

struct Element {
  ElementKind kind = ElementKind::kText;
  int row = 1;
  int col = 1;
  int colour = kFromBeneath;    // an Attr, or kFromBeneath
  int selected = kSwapColours;  // input fields and menu items: an Attr or kSwapColours
  bool blink = false;
  bool bright = false;
  bool swap = false;         // display modifier: swap fore- and background
  bool transparent = false;  // colour areas: show the saved display beneath
  std::string text;          // texts, menu items, pause prompts
  int height = 1;
  int width = 0;
  const data::Picture* picture = nullptr;
  Variable variable;
  FieldOptions options;
  int id = 0;       // the procedure's name for a display field or string
  int group = 0;    // repeat group this element is drawn in (0: none)
  int back_to = 0;  // point field: the field its backward completion goes to
};

// A repeat group: elements naming it are drawn `down` x `across` times, copy (i, j) at
// row + i * row_step, column + j * col_step; copies numbered down the first column,
// then the next (entry n = j * down + i + 1). `index` says which copy a value or the
// point field's bar belongs to.
struct RepeatGroup {
  int id = 0;
  int down = 1;
  int across = 1;
  int row_step = 1;
  int col_step = 0;
  int* index = nullptr;
};

struct ScreenDefinition {
  int rows = 0;  // 0: the whole display, cleared, nothing saved beneath
  int cols = 80;
  std::optional<int> top;   // fixed position; without it the window is placed next to
  std::optional<int> left;  // the current field
  Attr base = kLightGreyOnBlack;
  std::optional<Attr> border;
  std::string help;  // help topic, empty for none
  bool popup = false;
  std::vector<Element> elements;
  std::vector<RepeatGroup> groups;
};

// ---- Windows. ----
// A window of rows x cols fixed at (top, left) in the base colour, with no elements yet.
ScreenDefinition fixed_window(int top, int left, int rows, int cols, Attr base);
// A pop-up that is a double box of frame_rows x frame_cols with its one-column drop
// shadow, in a window one row and one column larger than the box: fixed with the box at
// (top, left), or without a position placed next to the current field with the box at
// its top-left corner. Its elements start with the shadowed frame.
ScreenDefinition shadowed_popup(int top, int left, int frame_rows, int frame_cols, Attr colour,
                                Attr shadow);
ScreenDefinition shadowed_popup(int frame_rows, int frame_cols, Attr colour, Attr shadow);

// ---- Builders: one line per row of a layout table. ----
Element area(int row, int col, int height, int width, Attr colour);
Element transparent_area(int row, int col, int height, int width);
Element text(int row, int col, std::string_view text, int colour = kFromBeneath);
Element screen_string(int id, int row, int col, int width, int colour = kFromBeneath);
Element display(int id, int row, int col, const data::Picture& picture, int colour = kFromBeneath);
Element entry(int row, int col, const data::Picture& picture, Variable variable, int colour,
              int selected = kSwapColours, FieldOptions options = {});
// Elements keep a pointer to their picture: a temporary one would dangle.
Element display(int, int, int, const data::Picture&&, int = kFromBeneath) = delete;
Element entry(int, int, const data::Picture&&, Variable, int, int = kSwapColours,
              FieldOptions = {}) = delete;
Element marker(int row, int col);
Element menu(Variable selection, FieldOptions options = {});
Element menu_item(int row, int col, std::string_view text, int colour = kFromBeneath,
                  int selected = kSwapColours, int bar_width = 0);
Element pause(int row, int col, std::string_view prompt, int colour = kFromBeneath);
Element point(int row, int col, int height, int width, int group, int selected, int back_to = 0,
              FieldOptions options = {});
Element text_field(int row, int col, int rows, int cols, Variable variable, int colour,
                   int selected = kSwapColours, FieldOptions options = {});
// Puts an element into a repeat group.
Element in_group(int group, Element element);

// Frame pieces in code page 437: double (0xC9 ... ) and single line styles.
enum class Line { kSingle, kDouble };
// A horizontal line `width` wide starting at (row, col): left end, fill, right end.
Element hline(int row, int col, int width, char left, char fill, char right,
              int colour = kFromBeneath);
// The two sides of a box on each row from `top` to `bottom`: the middle is transparent.
std::vector<Element> sides(int top, int bottom, int left_col, int right_col, Line line,
                           int colour = kFromBeneath);
// A whole box: top edge, sides, bottom edge.
std::vector<Element> box(int top, int left, int height, int width, Line line,
                         int colour = kFromBeneath);
// A double divider across a double frame, from `left` for `width` columns, with the
// tees that join it to the frame's sides.
Element double_divider(int row, int left, int width, int colour = kFromBeneath);
// The top of a full-display double frame (rows 1-4, 80 columns): a title bar of three
// cells divided at columns `divider1` and `divider2`, whose insides show what is
// beneath, closed by a double line with tees under each divider.
std::vector<Element> title_bar_frame(int divider1, int divider2, int colour = kFromBeneath);
// A double box with a double divider across it on each of `divider_rows` (top to
// bottom, inside the box); the sides stand between them.
std::vector<Element> divided_box(int top, int left, int height, int width,
                                 const std::vector<int>& divider_rows, int colour = kFromBeneath);
// The drop shadow of the rectangle: `depth` columns down its right side from its second
// row, and one row under it from column left + depth, so that it reads as cast down
// and to the right.
std::vector<Element> drop_shadow(int top, int left, int height, int width, Attr colour,
                                 int depth = 1);
// The two cells beside a drop shadow's ends, at the rectangle's top right and bottom
// left: a pop-up shows the display beneath there, so the shadow stands free.
std::vector<Element> shadow_corners(int top, int left, int height, int width, int depth = 1);
// A pop-up's frame: the box, its one-column drop shadow and the corners beside it.
std::vector<Element> shadowed_box(int top, int left, int height, int width, Line line, Attr colour,
                                  Attr shadow);
// Appends `more` to `elements` (for building tables from pieces).
void append(std::vector<Element>& elements, std::vector<Element> more);

// The frame characters are the terminal's (platform/terminal/frame_glyphs.h).
namespace glyphs = terminal::glyphs;
// In a text element: the cell shows what is beneath.
inline constexpr char kTransparent = '\0';

}  // namespace zentory::screen_engine
