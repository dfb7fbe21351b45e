#pragma once

namespace zentory::testing {

// The program's whole process-wide state as it is when the program starts running, put
// back by the layers a test binary links: each layer with state of its own keeps its
// reset in its test support (support/<layer>/fresh_<layer>.cpp) and registers it with a
// FreshState; a binary links zentory_<layer>_fresh for each layer it tests, which brings
// the resets of that layer and of every layer below it. The tests' main
// (support/test_main.cpp) runs this before each test and again after it. Never while a
// program runs.
void fresh_program_state();

// One layer's reset, registered by an object at namespace scope in its support. `height`
// orders the resets from the ground up: a layer's reset runs after those of every layer it
// builds on (the run's wiring of the layers last of all).
class FreshState {
 public:
  FreshState(int height, void (*reset)());
};

// Heights of the layers that register a reset.
inline constexpr int kPlatformHeight = 0;      // terminal, printer
inline constexpr int kRuntimeHeight = 1;       // the run-time, over the terminal
inline constexpr int kScreenEngineHeight = 2;  // over the run-time
inline constexpr int kRecordsHeight = 2;       // over the file manager
inline constexpr int kReportsHeight = 3;       // over the screens and the records
inline constexpr int kRunHeight = 4;           // the wiring of every layer

}  // namespace zentory::testing
