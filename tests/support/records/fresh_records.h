// The record files of a test: how they reach the file manager.
#pragma once

#include "platform/files/declaration.h"
#include "platform/files/file_system.h"

namespace zentory::testing {

// The record files from now on: fresh closed file objects reaching the manager with
// `options`, their buffers blank, no last error. The fresh state of the records gives
// them the default options (the operating system's files, durably).
void use_files(const files::FileOptions& options = {});

// Files that skip the sync (the tests cut no power), on `fs` when one is given.
files::FileOptions fast_files(files::FileSystem* fs = nullptr);

}  // namespace zentory::testing
