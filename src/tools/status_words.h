// What a failed operation of the file manager means for the user, in words.
#pragma once

#include <string>

#include "platform/files/status.h"

namespace zentory::tools {

// "is in use by another ZenTory", "is not a ZenTory data file", ... to follow a file
// name; for codes without words of their own the error table's text.
std::string status_in_words(const files::Status& status);

// The failure said of the file it was on: "ZENTORY.MEM cannot be opened: access
// denied" when the system named a companion of `name`, otherwise said of `name`.
std::string failure_of(const std::string& name, const files::Status& status);

}  // namespace zentory::tools
