#include "run/progress_line.h"

#include "platform/terminal/cell_screen.h"
#include "screens/screen.h"

namespace zentory::run {

std::string centred_in_row(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  const std::string_view trimmed =
      first == std::string_view::npos ? std::string_view{}
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
  const auto length = static_cast<int>(trimmed.size());
  const int lead = length >= terminal::kCols ? 0 : (terminal::kCols - length + 1) / 2;
  std::string row(static_cast<std::size_t>(lead), ' ');
  row.append(trimmed);
  row.resize(terminal::kCols, ' ');
  return row;
}

void show_progress(std::string_view text) {
  screens::SHOW(kProgressRow, 1, centred_in_row(text));
}

void clear_progress() { screens::BLANK_AREA(kProgressRow, 1, 1, terminal::kCols); }

}  // namespace zentory::run
