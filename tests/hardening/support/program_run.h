// Runs the whole program, from its entry procedure, as a process start would: from a
// fresh program state (support/fresh_state.h), the files reaching the manager with
// `options` (e.g. a faulty file system).
#pragma once

#include "platform/files/keyed_file.h"
#include "platform/terminal/backend.h"

namespace zentory::hardening {

// The program's exit code (runtime::kExitScriptEnded when the key script ran out). The
// files are closed when it returns.
int run_zentory(terminal::Backend& backend, const files::FileOptions& options = {});

}  // namespace zentory::hardening
