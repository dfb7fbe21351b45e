// The reports menu: the menu loop over the four listings.
//
// Each pass shows today's date. Items 1 to 4 print their listing; 5 leaves. There is no
// listing by publisher.
#include "reports/reports_menu.h"

#include <array>

#include "platform/runtime/run_control.h"
#include "reports/listings.h"
#include "reports/reports_menu_layout.h"
#include "screen_engine/menu_loop.h"
#include "screen_engine/screen.h"

namespace zentory::reports {
namespace {

using namespace screen_engine;

void refresh() {
  SET_DISPLAY(kReportsDateId, runtime::TODAY());
}

constexpr std::array<MenuProcedure, 5> kItems = {RPT_ITEM, RPT_PRODUCT, RPT_WHEREINS, RPT_WHERESTO,
                                                 kLeaveMenu};

constexpr Menu kReportsMenu{.first_marker = kReportsFirstMarker,
                            .second_marker = kReportsSecondMarker,
                            .menu_field = kReportsMenuField,
                            .items = kItems,
                            .refresh = refresh,
                            .keys = {}};

}  // namespace

void REPORTS() {
  ReportsSelection selection;
  const ScreenDefinition definition = reports_menu_definition(selection);
  Screen screen = OPEN_SCREEN(definition);
  HIDE_CURSOR();
  selection = "";
  GO_TO_FIELD(kReportsFirstMarker);
  run_menu(kReportsMenu);
}

}  // namespace zentory::reports
