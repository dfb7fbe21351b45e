// Run control: the start procedure, the one-slot end procedure, restart, the stop
// prompt, the colour override, the clock and the program-wide run state.
//
// Procedures are plain functions. Restart and quit unwind the C++ stack with the
// exceptions below, which only run_program() catches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/backend.h"
#include "platform/terminal/cell_screen.h"

namespace zentory::runtime {

using Procedure = void (*)();

// Exit codes of run_program().
inline constexpr int kExitNormal = 0;   // the start procedure returned, or a quit
inline constexpr int kExitFatal = 255;  // a fatal error with no end procedure registered
// The scripted test backend ran out of keys: the program unwound at once, without its
// end procedure. Never seen with a real terminal.
inline constexpr int kExitScriptEnded = -1;

// Runs the program from `start` until it ends and returns its exit code. The run state
// starts afresh (no end procedure, no colour override, default help file name, a blank
// display). The backend must outlive the call; calls do not nest.
int run_program(terminal::Backend& backend, Procedure start);
// True while run_program() runs.
bool program_running();
// The run state as before the first run: no end procedure, no colour override, no help
// file name, a blank display. For tests that run the program more than once in one
// process; never while a program runs.
void reset_run_state();

void set_end_procedure(Procedure end);  // registers; runs once when the program is about to end
[[noreturn]] void restart_at(Procedure start);
// The stop prompt. Returns when the user continues; quitting ends the program (through
// the end procedure, when one is registered). An empty message shows "NO REASON GIVEN".
void STOP(std::string_view message);
void STOP();
// The stop prompt for Ctrl-Break: the message is "Ctrl-Break", shown without quotes.
void STOP_BREAK();
// The run-time's fatal error report (operation such as "ERROR IN OPEN", code and text),
// then the end of the program as a fatal error.
[[noreturn]] void fatal_error(std::string_view operation, int code, std::string_view text);
// fatal_error() while a program runs; outside one it returns at once, leaving the failure
// to the caller. The record files' fatal report wherever a program may run.
void fatal_error_while_running(std::string_view operation, int code, std::string_view text);

// The colour override: when set, output and clearing use it instead of the screens' colours.
// Foreground 0..15, or 16..31 for the same colours blinking; background 0..7.
void set_colour_override(int foreground, int background);
void drop_colour_override();
// The override as a PC colour attribute, or nothing while no override is set.
std::optional<std::uint8_t> colour_override();

// The help file name (up to 78 characters, longer names are cut); without an extension
// ".HLP" is understood. The file is looked for only when help is asked for.
void set_help_file(std::string_view name);
std::string help_file();

// A line for standard error once the program has ended and the terminal is given back
// (main writes it there): what to do about a failure a screen could only name. The last
// one said in a run counts; a run starts with none.
void say_after_the_end(std::string line);
const std::string& words_after_the_end();

// The run-time's version label, shown in the stop prompt's title.
std::string_view version_label();

// The clock of the backend: today as a day number, the time of day in hundredths + 1.
std::int32_t TODAY();
std::int32_t CLOCK();

// The display and the backend the run-time draws on (for the screen layer). backend()
// aborts the process when no program is running.
terminal::CellScreen& display();
terminal::Backend& backend();

}  // namespace zentory::runtime
