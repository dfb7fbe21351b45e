/*
 * Boxes and centred text are composed in the screen passed in and not presented here, so callers
 * do that once the picture is complete. Titles and texts are cut and trimmed first, which keeps
 * the centring offset from going negative.
 */
#include "platform/runtime/message_box.h"

#include <algorithm>

#include "platform/terminal/frame_glyphs.h"

namespace zentory::runtime {

using namespace terminal::glyphs;

void draw_box(terminal::CellScreen& screen, int top, int left, int height, int width,
              std::uint8_t colour, std::string_view title, std::uint8_t title_colour) {
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  screen.fill(top, left, height, width, terminal::Cell{' ', colour});
  // Needs a width of at least 2: a negative count would turn into a huge string length.
  const std::string edge(static_cast<std::size_t>(width - 2), kDoubleHorizontal);
  screen.put_text(top, left + 1, edge, colour);
  screen.put_text(bottom, left + 1, edge, colour);
  for (int row = top + 1; row < bottom; ++row) {
    screen.put_text(row, left, std::string(1, kDoubleVertical), colour);
    screen.put_text(row, right, std::string(1, kDoubleVertical), colour);
  }
  screen.put_text(top, left, std::string(1, kDoubleTopLeft), colour);
  screen.put_text(top, right, std::string(1, kDoubleTopRight), colour);
  screen.put_text(bottom, left, std::string(1, kDoubleBottomLeft), colour);
  screen.put_text(bottom, right, std::string(1, kDoubleBottomRight), colour);
  if (title.empty()) return;
  // Four columns are held back for the two corners and the blanks around the title.
  const std::string shown = " " + cut_and_trim(title, width - 4) + " ";
  const int inner = width - 2;
  const int lead = (inner - static_cast<int>(shown.size()) + 1) / 2;
  screen.put_text(top, left + 1 + lead, shown, title_colour);
}

std::string cut_and_trim(std::string_view text, int width) {
  // A negative width counts as 0, as the unsigned conversion would otherwise cut nothing. Leading
  // blanks use up width because the cut comes first.
  text = text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void put_centred(terminal::CellScreen& screen, int row, int col, int width, std::string_view text,
                 std::uint8_t colour) {
  const std::string shown = cut_and_trim(text, width);
  // An odd spare blank goes left: 13 characters in 46 columns get 17 before and 16 after.
  const int lead = (width - static_cast<int>(shown.size()) + 1) / 2;
  screen.put_text(row, col + lead, shown, colour);
}

}  // namespace zentory::runtime
