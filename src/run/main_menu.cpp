// The main menu: the menu loop over the seven items, with F9 for the setup.
//
// Each pass refreshes today's date, the item count and the memory line. F9 runs the
// setup with ACTION kept as it was, the bar staying on its item. Items 1 to 5 open the
// locate screens, 6 the reports menu; 7 leaves.
#include "run/main_menu.h"

#include <array>
#include <cstdint>

#include "inventory_screens/locate_screen.h"
#include "platform/runtime/memory.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"
#include "reports/reports_menu.h"
#include "run/main_menu_layout.h"
#include "run/memory_line.h"
#include "screen_engine/menu_loop.h"
#include "screen_engine/screen.h"
#include "setup/setup_intro.h"

namespace zentory::run {
namespace {

using namespace screen_engine;

using namespace inventory_screens;

void refresh() {
  SET_DISPLAY(kMenuDateId, runtime::TODAY());
  SET_DISPLAY(kMenuCountId, records::ZENTORY_FILE().records());
  SET_DISPLAY_TEXT(kMenuMemoryId, memory_line(runtime::free_memory_bytes()));
}

// Whatever the setup does with ACTION, the menu has it back as it was.
void setup_keeping_action() {
  const std::int16_t saved_action = records::ACTION;
  setup::SETUP_INTRO();
  records::ACTION = saved_action;
}

constexpr std::array<MenuProcedure, 7> kItems = {
    SHO_ITEM, SHO_PRODUCT, SHO_PUB, SHO_WHEREINS, SHO_WHERESTO, reports::REPORTS, kLeaveMenu};
constexpr std::array<MenuKey, 1> kKeys = {{{terminal::kF9, setup_keeping_action}}};

constexpr Menu kMainMenu{.first_marker = kMenuFirstMarker,
                         .second_marker = kMenuSecondMarker,
                         .menu_field = kMenuField,
                         .items = kItems,
                         .refresh = refresh,
                         .keys = kKeys};

}  // namespace

void MAIN() {
  MenuSelection selection;
  const ScreenDefinition definition = main_menu_definition(selection);
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  selection = "";
  run_menu(kMainMenu);
}

}  // namespace zentory::run
