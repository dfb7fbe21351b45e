// Writing to a printer destination without ever waiting forever and without the
// program being ended by SIGPIPE when a print command stops reading.
#pragma once

#include <chrono>
#include <string_view>

namespace zentory::printer {

// Writes every byte of `bytes` to `fd`, which may be non-blocking: while the other side
// accepts nothing, waits in poll(), but gives up with ETIMEDOUT once no byte has been
// accepted for `stall`. A reader that has gone away gives EPIPE; SIGPIPE is held back
// for the call and a SIGPIPE it caused is discarded, the signal mask restored.
// Returns 0, or the system error number of the failure.
int write_all(int fd, std::string_view bytes, std::chrono::milliseconds stall);

}  // namespace zentory::printer
