/*
 * Draws or blanks the start-up message on the bottom row; only drawing also presents the display
 * through the backend, clearing makes no such call itself.
 */
#include "run/progress_line.h"

#include "data/conversions.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/cell_screen.h"
#include "screen_engine/screen.h"

namespace zentory::run {

void show_progress(std::string_view text) {
  screen_engine::SHOW(kProgressRow, 1, data::centre(text, terminal::kCols));
  runtime::backend().present(runtime::display());
}

void clear_progress() {
  screen_engine::BLANK_AREA(kProgressRow, 1, 1, terminal::kCols);
}

}  // namespace zentory::run
