// The reports menu's screen and the numbers of its fields.
#pragma once

#include "data/fixed_text.h"
#include "screen_engine/screen_definition.h"

namespace zentory::reports {

// Fields in accept order: two markers, then the menu.
inline constexpr int kReportsFirstMarker = 1;
inline constexpr int kReportsSecondMarker = 2;
inline constexpr int kReportsMenuField = 3;

enum ReportsMenuElementId { kReportsDateId = 1 };

// The menu's selection variable: the text of the item last chosen.
using ReportsSelection = data::FixedText<32>;

screen_engine::ScreenDefinition reports_menu_definition(ReportsSelection& selection);

}  // namespace zentory::reports
