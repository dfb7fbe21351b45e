// Where the command-line modes read and write: standard input, output and error in the
// program, string streams in tests.
#pragma once

#include <istream>
#include <ostream>

namespace zentory::tools {

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// The exit status of every mode: all is well; a problem was found (or rows were
// refused); the files (or the named file) could not be opened or written.
enum ExitStatus : int { kExitSound = 0, kExitProblems = 1, kExitCannotOpen = 2 };

}  // namespace zentory::tools
