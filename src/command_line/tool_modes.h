// The command-line modes of the zentory command beside the interactive program:
// --check, --repair, --export FILE, --export-licences FILE, --import FILE [--dry-run],
// --list ORDER, --find TEXT..., --history [ITEM], --restore ITEM, --due [DAYS],
// --over-licensed, and --spreadsheet-safe with the exports, --find, --due, --over-licensed
// and --history.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "tools/console.h"

namespace zentory::command_line {

// Runs the mode `arguments` (without the program name) ask for and returns its exit
// status; nothing when the first argument names none of these modes.
std::optional<int> run_tool_mode(std::span<const std::string_view> arguments,
                                 tools::Console& console);

// The lines --help shows for these modes.
extern const char* const kToolUsage;

}  // namespace zentory::command_line
