// The run loop.
//
//  1. run_program() resets the run state (no end procedure, no colour override, the
//     default help file name, a blank display) and takes `start` as the start procedure.
//  2. It calls the start procedure. A restart (restart_at) abandons every active
//     procedure by unwinding the stack; the loop then calls the new start procedure.
//     Files, records, the help file name and the colour override are untouched.
//  3. The program is about to end when the start procedure returns, when the user quits
//     in the stop prompt, or after a fatal error. If an end procedure is registered it
//     is cleared and becomes the start procedure (step 2 again), so it runs once per
//     registration; otherwise the loop ends with the exit code of that last ending.
//  4. The end of a test script ends the loop at once, without the end procedure.
//     Before run_program() returns, the termination handlers run (closing the data
//     files).
#include "platform/runtime/run_control.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#include "platform/runtime/run_state.h"
#include "platform/runtime/termination.h"
#include "platform/terminal/pc_colours.h"

namespace zentory::runtime {

namespace detail {

RunState& state() {
  static RunState run_state;
  return run_state;
}

}  // namespace detail

namespace {

using detail::Ending;
using detail::state;

constexpr std::string_view kVersionLabel = ZENTORY_VERSION_LABEL;
constexpr std::string_view kDefaultHelpFile = "ZENTORY.HLP";
constexpr std::size_t kMaxHelpFileName = 78;

// How one call of a start procedure finished.
struct Outcome {
  enum Kind { kEnded, kRestart, kStopNow } kind;
  Ending ending = Ending::kReturned;  // kEnded, and kRestart with no procedure
  Procedure next = nullptr;           // kRestart
  int exit_code = 0;                  // kStopNow
};

Outcome call_start_procedure(Procedure procedure) {
  try {
    procedure();
    return {Outcome::kEnded, Ending::kReturned};
  } catch (const detail::RestartRequest& restart) {
    return {Outcome::kRestart, Ending::kReturned, restart.start};
  } catch (const detail::EndRequest& end) {
    return {Outcome::kEnded, end.why};
  } catch (const terminal::ScriptEnded&) {
    return {Outcome::kStopNow, Ending::kReturned, nullptr, kExitScriptEnded};
  } catch (const std::bad_alloc&) {
    // Said in words, as the modes say it: the library's name for it tells a user nothing.
    try {
      detail::show_fatal_report("Not enough memory", 0, "");
    } catch (const terminal::ScriptEnded&) {
      return {Outcome::kStopNow, Ending::kReturned, nullptr, kExitScriptEnded};
    }
    return {Outcome::kEnded, Ending::kFatal};
  } catch (const std::exception& error) {
    // A failure nothing else caught (out of memory, a broken invariant): report it as the
    // run-time's fatal error so that the terminal and the data files are still put right.
    try {
      detail::show_fatal_report("INTERNAL ERROR", 0, error.what());
    } catch (const terminal::ScriptEnded&) {
      return {Outcome::kStopNow, Ending::kReturned, nullptr, kExitScriptEnded};
    }
    return {Outcome::kEnded, Ending::kFatal};
  }
}

int exit_code_for(Ending ending) {
  return ending == Ending::kFatal ? kExitFatal : kExitNormal;
}

// Puts the run state back to its initial values and forgets the backend when the run
// ends, however it ends.
class RunScope {
 public:
  RunScope(terminal::Backend& backend, Procedure start) {
    auto& s = state();
    s = detail::RunState{};
    s.backend = &backend;
    s.start = start;
    s.help_file = kDefaultHelpFile;
  }
  ~RunScope() { state().backend = nullptr; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
};

[[noreturn]] void misuse(const char* what) {
  std::fprintf(stderr, "zentory: %s\n", what);
  std::abort();
}

}  // namespace

int run_program(terminal::Backend& backend, Procedure start) {
  if (state().backend != nullptr) misuse("run_program called while a program runs");
  RunScope scope(backend, start);
  int exit_code = kExitNormal;
  for (Procedure current = start; current != nullptr;) {
    state().start = current;
    const Outcome outcome = call_start_procedure(current);
    if (outcome.kind == Outcome::kRestart && outcome.next != nullptr) {
      current = outcome.next;
      continue;
    }
    if (outcome.kind == Outcome::kStopNow) {
      exit_code = outcome.exit_code;
      break;
    }
    // The program is about to end: the end procedure, when registered, runs once.
    current = std::exchange(state().end, nullptr);
    exit_code = exit_code_for(outcome.ending);
  }
  run_termination_handlers();
  return exit_code;
}

void set_end_procedure(Procedure end) {
  state().end = end;
}

void restart_at(Procedure start) {
  throw detail::RestartRequest{start};
}

void set_colour_override(int foreground, int background) {
  // Foregrounds 16..31 are the blinking forms of 0..15.
  const int blink = (foreground & 0x10) != 0 ? terminal::colours::kBlink : 0;
  state().colour_override =
      static_cast<std::uint8_t>(terminal::colours::colour(foreground, background) | blink);
}

void drop_colour_override() {
  state().colour_override.reset();
}

std::optional<std::uint8_t> colour_override() {
  return state().colour_override;
}

void set_help_file(std::string_view name) {
  state().help_file = std::string(name.substr(0, kMaxHelpFileName));
}

std::string help_file() {
  return state().help_file;
}

void say_after_the_end(std::string line) {
  state().after_the_end = std::move(line);
}

const std::string& words_after_the_end() {
  return state().after_the_end;
}

std::string_view version_label() {
  return kVersionLabel;
}

std::int32_t TODAY() {
  return backend().today();
}
std::int32_t CLOCK() {
  return backend().time_of_day();
}

terminal::CellScreen& display() {
  return state().display;
}

terminal::Backend& backend() {
  terminal::Backend* const running = state().backend;
  if (running == nullptr) misuse("the backend used while no program runs");
  return *running;
}

bool program_running() {
  return state().backend != nullptr;
}

void reset_run_state() {
  if (program_running()) misuse("reset_run_state called while a program runs");
  state() = detail::RunState{};
}

void fatal_error_while_running(std::string_view operation, int code, std::string_view text) {
  if (program_running()) fatal_error(operation, code, text);
}

}  // namespace zentory::runtime
