// The main menu's screen and the numbers of its fields.
#pragma once

#include "data/fixed_text.h"
#include "screen_engine/screen_definition.h"

namespace zentory::run {

// Fields in accept order: two markers, then the menu.
inline constexpr int kMenuFirstMarker = 1;
inline constexpr int kMenuSecondMarker = 2;
inline constexpr int kMenuField = 3;

enum MainMenuElementId { kMenuDateId = 1, kMenuCountId, kMenuMemoryId };

// The menu's selection variable: the text of the item last chosen.
using MenuSelection = data::FixedText<32>;

screen_engine::ScreenDefinition main_menu_definition(MenuSelection& selection);

}  // namespace zentory::run
