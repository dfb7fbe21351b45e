// Writing a produced file whole: to standard output for "-", otherwise into a file
// that appears complete or not at all.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace zentory::tools::exchange {

// A regular file (new or existing) is written beside itself and renamed into place
// once synced, then the directory synced, so that a failure leaves whatever was there
// before and a power cut does not undo what was reported written; the file replaced
// keeps its mode, and a symbolic link its place as a link (the file it leads to is the
// one replaced). A device or pipe is written directly. False with the problem in words.
// `fs` is where a regular file is written anew (a simulated one in tests).
bool write_output(const std::string& path, std::string_view bytes, std::ostream& standard_output,
                  std::string* problem, files::FileSystem& fs = files::os_file_system());

// Whether `path` names one of the program's data files or their companions in the
// current directory, or one of those a start set aside, which an export must never
// overwrite.
bool names_a_data_file(const std::string& path);

}  // namespace zentory::tools::exchange
