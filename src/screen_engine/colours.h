// The screens speak the terminal's PC colours (platform/terminal/pc_colours.h) by name:
// screens::Attr, screens::kWhiteOnBlue and the rest are those.
#pragma once

#include "platform/terminal/pc_colours.h"

namespace zentory::screens {

using namespace terminal::colours;

}  // namespace zentory::screens
