// Every test starts from a fresh program state: the tests' main (test_main.cpp) runs
// fresh_program_state() before each test and again after it, so no test sees what
// another left behind and none has to put anything back.
//
// The one piece of that state a test may choose is how the record files reach the file
// manager:
//
//   class MyTest : public ScreenTest {
//    protected:
//     MyTest() { use_files(fast_files()); }
//   };
#pragma once

#include "platform/files/facade/keyed_file.h"

namespace zentory::testing {

// The program's whole process-wide state as it is when the program starts running: the
// record files closed, reaching the operating system's files durably, their buffers
// blank and no last error; the globals ACTION, FORM_MESSAGE, RPT_PAGE and RPT_LINE at 0
// or blank; the screen layer with no open screen and empty input state; the run-time's
// state as before the first run, no termination hook, the big clock as new; and the
// layers wired as run::connect_layers() wires them (the records' fatal report, the
// files closing when a run ends, the order menu's Exit). Never while a program runs.
void fresh_program_state();

// The record files from now on: fresh closed file objects reaching the manager with
// `options`, their buffers blank, no last error.
void use_files(const files::FileOptions& options = {});

// Files that skip the sync (the tests cut no power), on `fs` when one is given.
files::FileOptions fast_files(files::FileSystem* fs = nullptr);

}  // namespace zentory::testing
