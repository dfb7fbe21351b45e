// The reports menu: a brown page framed in blue, a light grey double box with its title,
// the four listings on a light grey panel, the exit item below, today's date in a
// small cyan box at the bottom left.
#include "reports/reports_menu_layout.h"

#include "data/picture.h"

namespace zentory::reports {
namespace {

using namespace screen_engine;

constexpr Attr kBase = kBlackOnBrown;
constexpr Attr kSurround = kLightGreyOnBlue;
constexpr Attr kBox = kLightGreyOnBrown;
constexpr Attr kTitle = kYellowOnBrown;
constexpr Attr kPanel = kBlackOnLightGrey;
constexpr Attr kDateBox = kBlackOnCyan;
constexpr Attr kShadow = kBlackOnBlack;
constexpr Attr kExitSelected = kYellowOnRed;

// The box: rows 5-21, columns 20-61.
constexpr int kBoxTop = 5, kBoxLeft = 20, kBoxRows = 17, kBoxCols = 42;
constexpr int kItemBar = 34;
constexpr int kExitBar = 17;

}  // namespace

ScreenDefinition reports_menu_definition(ReportsSelection& selection) {
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kBase);
  s.help = "REPORTS_";
  auto& e = s.elements;

  // The blue surround of the brown page.
  e.push_back(area(1, 1, 4, 80, kSurround));
  e.push_back(area(23, 1, 3, 80, kSurround));
  e.push_back(area(5, 1, 18, 19, kSurround));
  e.push_back(area(5, 63, 18, 18, kSurround));

  // The box with its divider under the title, and its shadow.
  append(e, divided_box(kBoxTop, kBoxLeft, kBoxRows, kBoxCols, {8}, kBox));
  append(e, drop_shadow(kBoxTop, kBoxLeft, kBoxRows, kBoxCols, kShadow));
  e.push_back(text(6, 38, "ZenTory", kTitle));
  e.push_back(text(7, 34, "Menu of Reports", kBase));

  // The panel behind items 1-4 with its shadow.
  e.push_back(area(10, 23, 6, 36, kPanel));
  append(e, drop_shadow(10, 23, 6, 36, kShadow));

  // Today's date in its box, with the box's shadow below it.
  e.push_back(area(23, 3, 1, 10, kDateBox));
  append(e, drop_shadow(23, 3, 1, 10, kShadow));
  e.push_back(display(kReportsDateId, 23, 4, data::pictures::short_date(), kDateBox));

  e.push_back(marker(23, 12));  // kReportsFirstMarker
  e.push_back(marker(23, 12));  // kReportsSecondMarker
  FieldOptions wrap;
  wrap.wrap = true;
  e.push_back(menu(selection, wrap));  // kReportsMenuField
  e.push_back(menu_item(11, 24, " 1) Sort By Item Number", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(menu_item(12, 24, " 2) Sort By Product Name", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(
      menu_item(13, 24, " 3) Sort By Installation Location", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(
      menu_item(14, 24, " 4) Sort By Storage Location", kFromBeneath, kSwapColours, kItemBar));
  e.push_back(menu_item(18, 33, " X) Exit Reports", kPanel, kExitSelected, kExitBar));
  return s;
}

}  // namespace zentory::reports
