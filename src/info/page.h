// The information page engine: one page layout and one page loop, which every closing
// and information page runs with its own contents. Internal to the info layer.
#pragma once

#include <span>
#include <string_view>

#include "screen_engine/colours.h"

namespace zentory::info {

// A line of a page body. Column kCentred centres the text in the body's columns 2-79.
inline constexpr int kCentred = 0;
struct BodyLine {
  int row;
  int col;
  std::string_view text;
  screen_engine::Attr colour = screen_engine::kLightCyanOnBlue;
};

// A framed panel in the body with a drop shadow one column right and one row below.
struct BodyBox {
  int top, left, rows, cols;
  screen_engine::Attr colour;
};

struct Page {
  std::string_view help;      // the help topic
  std::string_view subtitle;  // row 3, centred under the maker's name
  std::span<const BodyLine> lines;
  std::span<const BodyBox> boxes;  // drawn before the lines, which may lie on them
  std::string_view prompt;         // row 24
  int prompt_col;
  screen_engine::Attr prompt_colour;
  bool dated;              // today's date in the title bar's right cell
  bool maps_esc_to_enter;  // the first page of the closing sequence
  // The page the user goes on to. None: the page is finished by passing its prompt.
  void (*next)();
};

// Shows the page until the user leaves it or goes on past its prompt (see closing.h).
void show_page(const Page& page);

}  // namespace zentory::info
