// The program-wide run state shared by the run control's own files, and the
// exceptions that carry restart and the end of the program up to run_program().
// Not for use outside src/platform/runtime.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/run_control.h"
#include "platform/terminal/backend.h"
#include "platform/terminal/cell_screen.h"

namespace zentory::runtime::detail {

// Why the program is about to end.
enum class Ending { kReturned, kQuit, kFatal };

// Thrown by restart_at(); deliberately not a std::exception, so that no handler written
// for ordinary errors can swallow it on its way to run_program().
struct RestartRequest {
  Procedure start;
};
// Thrown by the stop prompt's quit key and by fatal_error().
struct EndRequest {
  Ending why;
};

struct RunState {
  terminal::Backend* backend = nullptr;
  terminal::CellScreen display;
  Procedure start = nullptr;
  Procedure end = nullptr;
  std::optional<std::uint8_t> colour_override;
  std::string help_file;
  std::string after_the_end;  // see say_after_the_end
};

RunState& state();

// The run-time's fatal error report: a box, then a key. Returns when a key was read.
void show_fatal_report(std::string_view operation, int code, std::string_view text);

}  // namespace zentory::runtime::detail
