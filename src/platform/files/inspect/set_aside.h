// Before a create: the files of an earlier inventory that still hold something are moved
// aside, so that a new, empty file is never made over old records or notes.
#pragma once

#include <vector>

#include "platform/files/declaration.h"
#include "platform/files/fault.h"
#include "platform/files/file_names.h"
#include "platform/files/file_system.h"

namespace zentory::files::inspect {

// Moves every file of `declaration` (data, memo, keys, log) that holds something (a
// log: a change past its header) to its name with ".N" added, N the lowest number that
// none of them has been given before, and syncs the directory. `*moved` lists what was
// moved, also when a failure stops it halfway.
Fault set_aside_earlier_files(FileSystem& fs, const FileDeclaration& declaration,
                              std::vector<SetAside>* moved);

// Moves the one file `path` to its name with ".N" added, N the lowest number it has not
// been given before, and syncs the directory: a file that holds what cannot be read is
// kept for a closer look, never removed.
Fault set_aside_file(FileSystem& fs, const std::string& path, SetAside* moved);

}  // namespace zentory::files::inspect
