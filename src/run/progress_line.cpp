/*
 * Start-up messages share one row; each is padded to full width, so a shorter one leaves nothing
 * of the last.
 */
#include "run/progress_line.h"

#include "data/conversions.h"
#include "platform/run/run_control.h"
#include "platform/terminal/cell_screen.h"
#include "screen_engine/screen.h"

namespace zentory::run {

void show_progress(std::string_view text) {
  screens::SHOW(kProgressRow, 1, data::centre(text, terminal::kCols));
  // Presented here because the caller goes straight into file work.
  runtime::backend().present(runtime::display());
}

void clear_progress() {
  screens::BLANK_AREA(kProgressRow, 1, 1, terminal::kCols);
}

}  // namespace zentory::run
