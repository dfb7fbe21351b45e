// What the stop prompt showed during a run, read from the captured frames.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/cell_screen.h"

namespace zentory::hardening {

// The message line of every stop prompt shown, once per showing, in order.
std::vector<std::string> stop_messages(const std::vector<terminal::CellScreen>& frames);
// True while the display shows a stop prompt.
bool stop_prompt_showing(const terminal::CellScreen& screen);
// A message as the prompt shows it: in quotes, cut to 46 characters, trimmed.
std::string as_prompted(std::string_view message);
// The text of file error `err` (an errno value) as the program reports it.
std::string error_text_of_errno(int err);

}  // namespace zentory::hardening
