// Writing to a printer destination that may be slow, without the program being ended by
// SIGPIPE when a print command stops reading.
#pragma once

#include <string_view>

#include "platform/printer/waiter.h"

namespace zentory::printer {

// Writes every byte of `bytes` to `fd`, which may be non-blocking: while the other side
// takes nothing, `waiter` waits for it to take bytes again, for as long as the waiter
// likes. A reader that has gone away gives EPIPE; SIGPIPE is held back for the call and
// a SIGPIPE it caused is discarded, the signal mask restored. Returns 0, ECANCELED when
// the waiter gave up, or the system error number of the failure.
int write_all(int fd, std::string_view bytes, Waiter& waiter);

}  // namespace zentory::printer
