// The help window: F1 shows a topic of the help file in a pop-up that scrolls and
// closes with Esc. The file is looked for when help is first asked for: in the current
// directory, along PATH, beside the executable and in ../share/zentory. A missing file
// or topic shows a short notice, never an error.
#pragma once

#include <string_view>

namespace zentory::runtime {

void show_help(std::string_view topic);

}  // namespace zentory::runtime
