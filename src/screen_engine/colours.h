// The screens speak the terminal's PC colours (platform/terminal/pc_colours.h) by name:
// screen_engine::Attr, screen_engine::kWhiteOnBlue and the rest are those.
#pragma once

#include "platform/terminal/pc_colours.h"

namespace zentory::screen_engine {

using namespace terminal::colours;

}  // namespace zentory::screen_engine
